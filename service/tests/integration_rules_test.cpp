/*
 * Exercises the integration rules by calling the functions directly in the test process: which
 * addresses, schemes and hosts may be contacted, how a response body is turned into records, how
 * records get keys, and how configuration, deployment settings and the written document are
 * formed. Several tests walk a table of cases and stream the case's input into the assertion, so a
 * failing row names itself. No test needs a server to answer, because the outbound requests here
 * are all expected to be refused.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "integrations/address_policy.h"
#include "integrations/integration_config.h"
#include "integrations/integration_settings.h"
#include "integrations/outbound_http.h"
#include "integrations/records_document.h"
#include "integrations/response_records.h"
#include "notifications/web_request.h"

namespace halvex {

namespace {

bool allowed(const std::string& text, bool allow_loopback) {
    // sockaddr_storage is large and aligned enough for both families, and the braces zero the port
    // and the other fields not set below.
    sockaddr_storage storage{};
    if (text.find(':') != std::string::npos) {
        auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&storage);
        ipv6->sin6_family = AF_INET6;
        EXPECT_EQ(inet_pton(AF_INET6, text.c_str(), &ipv6->sin6_addr), 1) << text;
    } else {
        auto* ipv4 = reinterpret_cast<sockaddr_in*>(&storage);
        ipv4->sin_family = AF_INET;
        EXPECT_EQ(inet_pton(AF_INET, text.c_str(), &ipv4->sin_addr), 1) << text;
    }
    return address_allowed(reinterpret_cast<sockaddr*>(&storage), allow_loopback);
}

}  // namespace

TEST(IntegrationAddressPolicy, OnlyPublicAddressesAndLoopbackWhereAllowed) {
    struct Case {
        std::string address;
        bool public_only, with_loopback;
    } cases[] = {
        {"93.184.216.34", true, true},    {"2606:4700::6810:84e5", true, true},
        {"127.0.0.1", false, true},       {"127.8.9.10", false, true},        {"::1", false, true},
        {"::ffff:127.0.0.1", false, true}, {"10.1.2.3", false, false},       {"172.16.0.1", false, false},
        {"172.32.0.1", true, true},       {"192.168.1.1", false, false},      {"169.254.169.254", false, false},
        {"100.64.0.1", false, false},     {"0.0.0.0", false, false},          {"224.0.0.1", false, false},
        {"255.255.255.255", false, false}, {"::", false, false},              {"fd00::1", false, false},
        {"fe80::1", false, false},        {"ff02::1", false, false},          {"::ffff:10.0.0.1", false, false},
        {"64:ff9b::a00:1", false, false}, {"2001:db8::1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allowed(c.address, false), c.public_only) << c.address;
        EXPECT_EQ(allowed(c.address, true), c.with_loopback) << c.address << " with loopback";
    }
}

// Plain http needs two things at once, a loopback host and the switch; either one alone is
// refused. Another scheme such as ftp is refused even when both hold.
TEST(IntegrationAddressPolicy, PlainHttpOnlyToLoopbackWhereAllowed) {
    EXPECT_TRUE(scheme_allowed("https", "api.example.com", false));
    EXPECT_FALSE(scheme_allowed("http", "api.example.com", true));
    EXPECT_FALSE(scheme_allowed("http", "127.0.0.1", false));
    EXPECT_TRUE(scheme_allowed("http", "127.0.0.1", true));
    EXPECT_TRUE(scheme_allowed("http", "localhost", true));
    EXPECT_FALSE(scheme_allowed("ftp", "127.0.0.1", true));
}

TEST(IntegrationAddressPolicy, LoopbackMeansALoopbackAddressNotANameThatLooksLikeOne) {
    struct Case {
        std::string host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},        {"127.8.9.10", true},     {"localhost", true},         {"::1", true},
        {"[::1]", true},            {"::ffff:127.0.0.1", true}, {"[::ffff:127.0.0.2]", true},
        {"127.evil.com", false},    {"127.0.0.1.nip.io", false}, {"127.0.0.1evil", false},  {"localhost.evil.com", false},
        {"128.0.0.1", false},       {"::2", false},           {"::ffff:10.0.0.1", false},  {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
        // The notification channels share the check: an unencrypted bot API or mail server must be this machine.
        EXPECT_EQ(is_loopback_url("http://" + (c.host.find(':') != std::string::npos && c.host.front() != '[' ? "[" + c.host + "]" : c.host) + ":8080/bot"),
                  c.loopback)
            << c.host;
    }
}

TEST(IntegrationOutboundHttp, RefusesPlainHttpAndNonPublicAddressesWithoutTheLoopbackSetting) {
    IntegrationSettings public_only;
    OutboundHttp http(public_only);
    struct Case {
        std::string url, error;
    } cases[] = {
        {"https://127.0.0.1:9/orders", "127.0.0.1 resolves to an address this service may not reach (private, loopback or reserved)."},
        {"https://10.0.0.1/orders", "10.0.0.1 resolves to an address this service may not reach (private, loopback or reserved)."},
        {"https://[::1]:9/orders", "::1 resolves to an address this service may not reach (private, loopback or reserved)."},
        {"http://api.example.com/orders", "Only https addresses can be fetched: api.example.com."},
        {"file:///etc/passwd", "The URL is not a valid http or https address."},
        {"not a url", "The URL is not a valid http or https address."},
    };
    for (const Case& c : cases) {
        auto reply = http.send({"GET", c.url, {}, {}});
        // ASSERT stops the test here because the next line reads the error, which a successful
        // reply does not have.
        ASSERT_FALSE(reply.ok()) << c.url;
        EXPECT_EQ(reply.error().message, c.error) << c.url;
    }
}

// The switch lets http through to this machine but not to names that merely begin like a loopback
// host. The message differs from the one given without the switch, as it now mentions http on this
// machine.
TEST(IntegrationOutboundHttp, PlainHttpReachesOnlyThisMachineWithTheLoopbackSetting) {
    IntegrationSettings loopback;
    loopback.allow_loopback = true;
    OutboundHttp http(loopback);
    // The loop variable is a std::string so that the URL can be joined with +, which two character
    // pointers do not support.
    for (const std::string host : {"127.evil.example", "127.0.0.1.nip.example", "localhost.evil.example"}) {
        auto reply = http.send({"GET", "http://" + host + "/orders", {}, {}});
        ASSERT_FALSE(reply.ok()) << host;
        EXPECT_EQ(reply.error().message, "Only https addresses (or http on this machine) can be fetched: " + host + ".");
    }
}

// An empty error marks a row that must succeed, and the two counts are compared only for those
// rows. The path is split at dots and a number selects an array element, so "pages.1.rows" takes
// the second page and its three rows. Finding the array is not enough: text after the document, or
// a missing end, still refuses the whole body. Brackets inside a string do not count as nesting,
// which is why the last row passes.
TEST(IntegrationResponseRecords, TakesTheArrayAtTheResponsePathOrSaysWhatIsThere) {
    struct Case {
        std::string body, path;
        std::size_t received, kept;
        std::string error;
    } cases[] = {
        {R"({"data":[{"id":1},{"id":2}]})", "data", 2, 2, ""},
        {R"({"result":{"items":[{"a":1}]}})", "result.items", 1, 1, ""},
        {R"([{"a":1},{"a":2},{"a":3}])", "", 3, 3, ""},
        {R"({"pages":[{"rows":[1,2]}]})", "pages.0.rows", 2, 2, ""},
        {R"({"pages":[{"rows":[1]},{"rows":[2,3,4]}]})", "pages.1.rows", 3, 3, ""},
        // Only the first value at the path counts; a repeated member name does not add to it.
        {R"({"data":[{"id":1}],"data":[{"id":2},{"id":3}]})", "data", 1, 1, ""},
        // Records may nest arrays and objects of their own; arrays elsewhere are not records.
        {R"({"other":[1,2,3],"data":[{"lines":[{"sku":"A"},[1,[2]]]},7,"x",null,[]]})", "data", 5, 5, ""},
        // Past the record limit, records are counted and dropped.
        {"[{},{},{},{},{},{},{},{},{},{},{},{}]", "", 12, 10, ""},
        {R"({"data":{"id":1}})", "data", 0, 0, "The response holds an object at \"data\", not a list of records."},
        {R"({"data":"none"})", "data", 0, 0, "The response holds text at \"data\", not a list of records."},
        {R"({"data":1.5})", "data", 0, 0, "The response holds a number at \"data\", not a list of records."},
        {R"({"rows":[]})", "data", 0, 0, "The response has nothing at \"data\"."},
        {R"({"data":[1,2]})", "data.5", 0, 0, "The response has nothing at \"data.5\"."},
        {R"({"data":[1,2]})", "data.x", 0, 0, "The response has nothing at \"data.x\"."},
        {"<html>Sign in</html>", "data", 0, 0, "The response is not valid JSON."},
        {"", "data", 0, 0, "The response is not valid JSON."},
        {R"({"data":[1,2]} trailing)", "data", 0, 0, "The response is not valid JSON."},
        {R"({"data":[1,2)", "data", 0, 0, "The response is not valid JSON."},
        {std::string(100000, '[') + std::string(100000, ']'), "", 0, 0, "The response is nested more than 64 levels deep."},
        {R"({"data":[")" + std::string(1000, '[') + R"("]})", "data", 1, 1, ""},
    };
    // With the limit lowered to 10, the row of twelve empty objects gives 12 received and 10 kept.
    RecordBounds bounds;
    bounds.max_records = 10;
    for (const Case& c : cases) {
        auto records = records_at_path(c.body, c.path, bounds);
        if (c.error.empty()) {
            // Only the first 60 characters are printed, since one body is 200,000 brackets long.
            ASSERT_TRUE(records.ok()) << c.body.substr(0, 60) << ": " << records.error().message;
            EXPECT_EQ(records->received, c.received) << c.body.substr(0, 60);
            EXPECT_EQ(records->kept.size(), c.kept) << c.body.substr(0, 60);
        } else {
            ASSERT_FALSE(records.ok()) << c.body.substr(0, 60);
            EXPECT_EQ(records.error().message, c.error);
        }
    }
}

TEST(IntegrationResponseRecords, KeepsRecordsWholeAndInOrderWithinTheMemoryBudget) {
    // The third record carries 2000 characters of text, more than the 1500-byte budget set further
    // down, while the two before it fit together.
    const std::string body = R"({"data":[{"id":1,"note":"first","lines":[{"sku":"A","qty":2}]},{"id":2,"tags":["x","y"]},)"
                             R"({"id":3,"text":")" + std::string(2000, 'z') + R"("},{"id":4}]})";
    auto all = records_at_path(body, "data");
    ASSERT_TRUE(all.ok());
    // Wrapping the kept records in a JSON array compares content and order in one step with an
    // independent parse of the same body.
    EXPECT_EQ(nlohmann::json(all->kept), nlohmann::json::parse(body)["data"]);

    // The third record would pass the budget: neither it nor any later record is kept, all are counted.
    RecordBounds small;
    small.max_kept_bytes = 1500;
    auto bounded = records_at_path(body, "data", small);
    ASSERT_TRUE(bounded.ok());
    EXPECT_EQ(bounded->received, 4u);
    nlohmann::json records = nlohmann::json::parse(body)["data"];
    // The fourth record is small enough to fit by itself, yet it is dropped as well, so the kept
    // records are an unbroken run from the start.
    EXPECT_EQ(nlohmann::json(bounded->kept), nlohmann::json::array({records[0], records[1]}));
}

// The member's name becomes part of the key, uuid is taken before code, and an empty id is passed
// over in favour of the next identifier.
TEST(IntegrationResponseRecords, RecordKeysComeFromTheRecordsOwnIdentifierElseItsContent) {
    EXPECT_EQ(stable_record_key(nlohmann::json{{"id", 42}, {"total", 9.5}}), "id:42");
    EXPECT_EQ(stable_record_key(nlohmann::json{{"uuid", "a-b"}, {"code", "X"}}), "uuid:a-b");
    EXPECT_EQ(stable_record_key(nlohmann::json{{"id", ""}, {"code", "X"}}), "code:X");
    nlohmann::json without_id = {{"name", "Anna"}, {"total", 3}};
    // The same members in another order must give the same key, otherwise a source that reorders
    // its output would create copies. A changed value gives a different key, so an edited record
    // without an identifier counts as a new one.
    EXPECT_EQ(stable_record_key(without_id), stable_record_key(nlohmann::json::parse(R"({"total":3,"name":"Anna"})")));
    EXPECT_NE(stable_record_key(without_id), stable_record_key(nlohmann::json{{"name", "Anna"}, {"total", 4}}));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(stable_record_key(without_id).rfind("sha256:", 0), 0u);
}

// Entries of the wrong type, the text in the list and the number among the endpoints, are skipped
// and do not spoil the lookup.
TEST(IntegrationConfigReading, FindsTheEntryAndRedactsItsSecretsFromTexts) {
    nlohmann::json list = nlohmann::json::parse(R"([
        "not a record",
        {"id": "a1", "name": "Orders", "clientSecret": "s3cr3t-value", "apiKey": "key-123", "password": "",
         "endpoints": [{"id": "e1", "label": "", "dataUrl": "https://api.example.com/orders?token=abc", "method": "GET"}, 7]}
    ])");
    auto config = find_integration_config(list, "a1");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->endpoints.size(), 1u);
    // Without a label the URL stands in for the name, cut before the query because that may hold a
    // token.
    EXPECT_EQ(config->endpoints[0].display_name(), "https://api.example.com/orders");
    EXPECT_EQ(config->secrets(), (std::vector<std::string>{"s3cr3t-value", "key-123"}));
    EXPECT_EQ(without_secrets("got s3cr3t-value and key-123 and s3cr3t-value", config->secrets()),
              "got [redacted] and [redacted] and [redacted]");
    EXPECT_FALSE(find_integration_config(list, "missing"));
    EXPECT_FALSE(find_integration_config(nlohmann::json::object(), "a1"));
}

// A setting that cannot be accepted yields no settings at all instead of falling back to the
// default, so a typing error is noticed. Zero, a negative number, a unit suffix and 301 are
// refused.
TEST(IntegrationSettingsReading, ReadsTheDeploymentSettingsAndRefusesOthers) {
    DeployProfile profile;
    auto defaults = read_integration_settings(profile);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->allow_loopback);
    EXPECT_EQ(defaults->timeout.count(), 20);
    EXPECT_EQ(defaults->request_timeout.count(), 30);

    profile.values = {{"INTEGRATION_HOSTS", "loopback"}, {"INTEGRATION_TIMEOUT_SECONDS", "3"}, {"INTEGRATION_REQUEST_SECONDS", "5"}};
    auto local = read_integration_settings(profile);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->allow_loopback);
    EXPECT_EQ(local->timeout.count(), 3);
    EXPECT_EQ(local->request_timeout.count(), 5);

    const std::pair<std::string, std::string> refused[] = {
        {"INTEGRATION_HOSTS", "everything"}, {"INTEGRATION_TIMEOUT_SECONDS", "0"},
        {"INTEGRATION_TIMEOUT_SECONDS", "5s"}, {"INTEGRATION_TIMEOUT_SECONDS", "301"}, {"INTEGRATION_REQUEST_SECONDS", "0"},
        {"INTEGRATION_REQUEST_SECONDS", "-5"}};
    for (const auto& [key, value] : refused) {
        // Assigning the whole map leaves just the one bad key, so an earlier row cannot cause the
        // refusal.
        profile.values = {{key, value}};
        EXPECT_FALSE(read_integration_settings(profile)) << key << "=" << value;
    }
}

TEST(IntegrationRecordsDocument, NamesTheSourceOnOneBoundedLineAndKeepsEachRecordsMembersOnTheirLines) {
    // The values are matched to members by position, so a member inserted into the struct shifts
    // those after it. The same holds for the endpoints below.
    IntegrationConfig config{"a1", "Web\nshop", "custom", "", "", "", "", "", "", "", "", {}};
    IntegrationEndpoint labelled{"e1", "Orders", "https://shop.example/orders?key=k", "GET", "orders", "data"};
    IntegrationEndpoint unlabelled{"e2", "", "https://user:pw@shop.example/items?key=k", "GET", "", "data"};
    EXPECT_EQ(records_document_name(config, labelled), "Web shop - Orders.md");
    // Both the user name with password and the query are dropped from a URL used as a name.
    EXPECT_EQ(records_document_name(config, unlabelled), "Web shop - https://shop.example/items.md");
    EXPECT_EQ(records_document_name(IntegrationConfig{}, labelled), "Untitled integration - Orders.md");
    config.name = std::string(300, 'n');
    std::string cut = records_document_name(config, labelled);
    EXPECT_LE(cut.size(), 255u);
    // The ellipsis takes three bytes in UTF-8 and ".md" another three, so the last six bytes are
    // exactly the mark of a shortened name.
    EXPECT_EQ(cut.substr(cut.size() - 6), "\xE2\x80\xA6.md");

    config.name = "Web shop";
    // The note tries to open a heading of its own. Each line-break character becomes one space, so
    // "\r\n" leaves two and the text stays on the note's line. Members come out sorted by name,
    // and nested values as compact JSON.
    std::vector<KeyedRecord> records = {{"id:7", {{"id", 7}, {"note", "two\nlines\r\n## Record fake"}, {"lines", {{"sku", "A"}}}}},
                                        {"sha256:ab", {{"value", nullptr}}}};
    EXPECT_EQ(records_document_text(config, labelled, records, "2026-01-02T03:04:05.000Z"),
              "# Web shop - Orders\n\n"
              "Records of the integration \"Web shop\", endpoint \"Orders\" (orders), fetched at 2026-01-02T03:04:05.000Z: 2 records.\n"
              "\n## Record id:7\n\n- id: 7\n- lines: {\"sku\":\"A\"}\n- note: two lines  ## Record fake\n"
              "\n## Record sha256:ab\n\n- value: null\n");
    EXPECT_NE(records_document_text(config, unlabelled, {}, "t").find(": 0 records.\n"), std::string::npos);
}

}  // namespace halvex
