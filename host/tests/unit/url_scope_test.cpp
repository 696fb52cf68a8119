#include "url_scope.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

const UrlScope kProduction = UrlScope::from_service_urls(
    {"https://api.example.com/api", "https://appwrite.example.com/v1", "https://portal.example.com"});
const UrlScope kLocal = UrlScope::from_service_urls(
    {"http://127.0.0.1:8787/api", "http://127.0.0.1:8787/v1", "http://127.0.0.1:8787/portal"});

struct ScopeCase {
    std::string url;
    bool admitted;
};

class ProductionScopeTest : public ::testing::TestWithParam<ScopeCase> {};
class LocalScopeTest : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(ProductionScopeTest, Matches) { EXPECT_EQ(kProduction.admits(GetParam().url), GetParam().admitted) << GetParam().url; }
TEST_P(LocalScopeTest, Matches) { EXPECT_EQ(kLocal.admits(GetParam().url), GetParam().admitted) << GetParam().url; }

INSTANTIATE_TEST_SUITE_P(
    Urls, ProductionScopeTest,
    ::testing::Values(
        // admitted: every path, query and fragment of the three hosts
        ScopeCase{"https://api.example.com/api/ai/chat", true}, ScopeCase{"https://api.example.com", true},
        ScopeCase{"https://api.example.com/settings?userId=1&x=%20#frag", true},
        ScopeCase{"https://appwrite.example.com/v1/account", true}, ScopeCase{"https://portal.example.com/", true},
        // the parser normalises these to the admitted host and default port
        ScopeCase{"HTTPS://API.EXAMPLE.COM/api", true}, ScopeCase{"https://api.example.com:443/api", true},
        ScopeCase{"https://user:pw@api.example.com/api", true}, ScopeCase{"https:/api.example.com/api", true},
        ScopeCase{"https://api%2Eexample.com/api", true},
        // refused
        ScopeCase{"https://api.example@evil.test/", false}, ScopeCase{"https://api.example.com@evil.test/", false},
        ScopeCase{"https://api.example.com\\@evil.test/", false}, ScopeCase{"https://evil.test/api.example.com", false},
        ScopeCase{"https://evil.test#@api.example.com/", false}, ScopeCase{"https://evil.test?@api.example.com/", false},
        ScopeCase{"http://api.example.com/api", false}, ScopeCase{"wss://api.example.com/api", false},
        ScopeCase{"https://api.example.com:8443/api", false}, ScopeCase{"https://api.example.com:80/api", false},
        ScopeCase{"https://api.example.com:444/", false}, ScopeCase{"https://api.example.com:99999/", false},
        ScopeCase{"https://api.example.com./api", false}, ScopeCase{"https://xn--pi-7ld.example.com/", false},
        ScopeCase{"https://\xD0\xB0pi.example.com/", false}, ScopeCase{"https://api.example.com.evil.test/", false},
        ScopeCase{"https://evilapi.example.com/", false}, ScopeCase{"https://sub.api.example.com/", false},
        ScopeCase{"https://example.com/", false}, ScopeCase{"https://api.example.co/", false},
        ScopeCase{"https://api.example.com%00.evil.test/", false}, ScopeCase{"https://api%2eexample%2ecom.evil.test/", false},
        ScopeCase{"https:api.example.com/api", false}, ScopeCase{"//api.example.com/api", false},
        ScopeCase{"/api/ai/chat", false}, ScopeCase{" https://api.example.com/", false},
        ScopeCase{"data:text/plain,https://api.example.com/", false}, ScopeCase{"file:///etc/passwd", false},
        ScopeCase{"file://api.example.com/etc/passwd", false}, ScopeCase{"javascript:alert(1)//https://api.example.com", false},
        ScopeCase{"https://127.0.0.1/", false}, ScopeCase{"https://[::1]/", false}, ScopeCase{"", false}));

INSTANTIATE_TEST_SUITE_P(
    Urls, LocalScopeTest,
    ::testing::Values(ScopeCase{"http://127.0.0.1:8787/api/ai/chat", true}, ScopeCase{"http://127.0.0.1:8787/", true},
                      ScopeCase{"https://127.0.0.1:8787/api", false}, ScopeCase{"http://127.0.0.1/api", false},
                      ScopeCase{"http://127.0.0.1:8788/api", false}, ScopeCase{"http://localhost:8787/api", false},
                      ScopeCase{"http://127.0.0.2:8787/api", false}, ScopeCase{"http://0x7f000001:8787/api", true},  // the same address, normalised
                      ScopeCase{"https://api.example.com/api", false}));

TEST(UrlScope, LocalProfileKeepsExactSchemeHostAndPort) {
    ASSERT_EQ(kLocal.entries().size(), 1u);
    EXPECT_EQ(kLocal.entries()[0].scheme, "http");
    EXPECT_EQ(kLocal.entries()[0].host, "127.0.0.1");
    EXPECT_EQ(kLocal.entries()[0].port, 8787);
    EXPECT_EQ(kProduction.entries().size(), 3u);
}

TEST(UrlScope, LoopbackServicesKeepTheirPortInAnyProfile) {
    const UrlScope e2e = UrlScope::from_service_urls({"http://127.0.0.1:18787/api", "https://portal.example.com"});
    EXPECT_TRUE(e2e.admits("http://127.0.0.1:18787/api/ai/usage?organisationId=1"));
    EXPECT_FALSE(e2e.admits("http://127.0.0.1:8787/api/ai/usage"));
    EXPECT_FALSE(e2e.admits("http://portal.example.com/"));
    EXPECT_TRUE(e2e.admits("https://portal.example.com/account"));
}

// Only loopback literals and "localhost" keep plain http and their port; any other name, however it
// starts, is a remote host admitted as https on the default port.
TEST(UrlScope, LoopbackMeansLiteralLoopbackAddressesOnly) {
    struct Case {
        const char* service;
        bool loopback;
    };
    for (const Case& c : {Case{"http://127.0.0.1:9000/api", true}, Case{"http://127.255.3.4:9000/api", true},
                          Case{"http://localhost:9000/api", true}, Case{"http://[::1]:9000/api", true},
                          Case{"http://127.example.com:9000/api", false}, Case{"http://127.0.0.1.nip.io:9000/api", false},
                          Case{"http://128.0.0.1:9000/api", false}, Case{"http://[::2]:9000/api", false},
                          Case{"http://[::ffff:127.0.0.1]:9000/api", false}}) {
        const UrlScope scope = UrlScope::from_service_urls({c.service});
        ASSERT_EQ(scope.entries().size(), 1u) << c.service;
        const ScopeEntry& entry = scope.entries()[0];
        EXPECT_EQ(entry.scheme == "http" && entry.port == 9000, c.loopback) << c.service;
        EXPECT_EQ(entry.scheme == "https" && entry.port == 443, !c.loopback) << c.service;
    }
}

}  // namespace
}  // namespace halvex
