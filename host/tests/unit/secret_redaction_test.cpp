#include "secret_redaction.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

struct RedactionCase {
    std::string text;
    std::string secret;  // must not survive
    std::string kept;    // must survive
};

class RedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionTest, MasksTheSecretAndKeepsTheRest) {
    const std::string result = redact_secrets(GetParam().text);
    EXPECT_EQ(result.find(GetParam().secret), std::string::npos) << result;
    EXPECT_NE(result.find(GetParam().kept), std::string::npos) << result;
    EXPECT_NE(result.find(kRedacted), std::string::npos) << result;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RedactionTest,
    ::testing::Values(
        RedactionCase{"X-Appwrite-JWT: abc.def.ghi", "abc.def.ghi", "X-Appwrite-JWT"},
        RedactionCase{"authorization: Bearer s3cr3t-token\nnext line", "s3cr3t", "next line"},
        RedactionCase{"Cookie: a_session=xyz; other=1", "xyz", "Cookie"},
        RedactionCase{"set-cookie=a_session=xyz", "xyz", "set-cookie"},
        RedactionCase{"token eyJhbGciOiJIUzI1NiJ9.eyJ1c2VyIjoiMSJ9.sig-_123 sent", "eyJhbGci", " sent"},
        RedactionCase{R"({"email":"a@b.c","password":"p\"w"})", "p\\\"w", "a@b.c"},
        RedactionCase{"email=a%40b.c&password=hunter2&next=1", "hunter2", "next=1"},
        RedactionCase{"https://portal/verify?secret=abc123&userId=7", "abc123", "userId=7"},
        RedactionCase{"Cookie: a=\xff\xfe secret-after-a-stray-byte\nnext", "secret-after", "next"}));

// Megabyte secrets are masked in linear time on the ordinary stack: a backtracking engine
// overflowed at 20,000 to 30,000 characters of token-like text.
TEST(Redaction, MegabyteSecretsAreMasked) {
    const std::string run(1 << 20, 'x');
    for (const std::string& text :
         {"GET https://api/x?token=" + run + "&next=1", "authorization: Bearer " + run, "Bearer " + run + " end",
          "eyJ" + run + ".eyJ" + run + "." + run, R"({"password":")" + run + R"("})", "Cookie: " + run}) {
        const std::string result = redact_secrets(text);
        EXPECT_EQ(result.find(run.substr(0, 64)), std::string::npos) << text.substr(0, 40);
        EXPECT_NE(result.find(kRedacted), std::string::npos) << text.substr(0, 40);
    }
    // Token-like text that is no secret stays as it is.
    const std::string plain = "eyJ" + run + ".notatoken " + run;
    EXPECT_EQ(redact_secrets(plain), plain);
}

TEST(Redaction, SecretHeadersAreRecognisedCaseInsensitively) {
    for (const char* name : {"Authorization", "COOKIE", "set-cookie", "X-Appwrite-JWT", "x-fallback-cookies"}) {
        EXPECT_TRUE(is_secret_header(name)) << name;
        EXPECT_EQ(loggable_header_value(name, "value"), kRedacted);
    }
    EXPECT_FALSE(is_secret_header("Content-Type"));
    EXPECT_EQ(loggable_header_value("Content-Type", "text/plain"), "text/plain");
    EXPECT_EQ(loggable_body(12), "<12 bytes>");
}

}  // namespace
}  // namespace halvex
