/*
 * Checks the human verification that guards registration, from the script a page loads, through
 * the token endpoint, to the form post that redeems the token. Tests take a token from the service
 * or sign one themselves, send it through register_with() and compare the status and error text.
 * The Origin header can decide the outcome as much as the token does, so register_with() makes its
 * caller state the headers.
 */
#include "crypto/digest.h"
#include "crypto/jwt_signer.h"
#include "support/registration_support.h"
#include "support/service_test.h"

namespace halvex::test {

class VerificationTest : public ServiceTest {
protected:
    // A registration form submission carrying `token`, sent with `headers`.
    Reply register_with(const std::string& token, const Headers& headers) {
        // The counter lives on across calls and tests, so each submission has a new e-mail name
        // (vera1, vera2 and so on) and a refusal is not about a repeated one.
        static int counter = 0;
        nlohmann::json body = {{"name", "Vera"}, {"email", "vera" + std::to_string(++counter) + "@example.test"},
                               {"password", "long enough secret"}, {"organisationName", "Vera's Organisation"}};
        // An empty token leaves the field out altogether rather than sending it empty.
        if (!token.empty()) body["captchaToken"] = token;
        return visitor_post(client, "/onboarding/register", body, headers);
    }

    // A token of the checkbox's form signed with the service's own derived key.
    std::string forged_token(nlohmann::json claims, std::chrono::seconds lifetime) {
        // With the service's own key the signature holds, so a refusal must come from the claims
        // or the lifetime.
        return JwtSigner(hmac_sha256(install_key(service), "human-verification")).sign(std::move(claims), lifetime);
    }
};

TEST_F(VerificationTest, ScriptOffersTheExplicitRenderCheckbox) {
    Reply script = client.send("GET", "/verification/api.js?render=explicit");
    ASSERT_EQ(script.status, 200);
    // Matches text/javascript as well as application/javascript.
    EXPECT_NE(script.header("content-type").find("javascript"), std::string::npos);
    for (const char* part : {"window.grecaptcha", "render:", "ready:", "reset:", "I'm not a robot", "expired-callback"})
        EXPECT_NE(script.text.find(part), std::string::npos) << part;
}

TEST_F(VerificationTest, TokensAreIssuedOnlyForTheDeploymentSiteKey) {
    Reply good = client.send("POST", "/verification/token", nlohmann::json{{"siteKey", site_key}}.dump());
    ASSERT_EQ(good.status, 200) << good.text;
    EXPECT_EQ(good.body["expiresIn"], 120);
    EXPECT_TRUE(good.body["token"].is_string());
    Reply wrong = client.send("POST", "/verification/token", nlohmann::json{{"siteKey", "someone-elses-key"}}.dump());
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.body["error"], "Invalid site key.");
    // The site key is right this time, so the 403 is down to the Origin alone.
    Reply foreign = client.send("POST", "/verification/token", nlohmann::json{{"siteKey", site_key}}.dump(),
                                {{"Origin", "https://elsewhere.example"}});
    EXPECT_EQ(foreign.status, 403);
}

TEST_F(VerificationTest, RegistrationRedeemsAValidTokenOnce) {
    std::string token = verification_token(client);
    EXPECT_EQ(register_with(token, web_page(service.port())).status, 201);
    Reply reused = register_with(token, web_page(service.port()));
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.body["error"], "This human verification was already used. Please complete the human verification again.");

    // Redeemed tokens are remembered across a restart.
    service.kill_hard();
    service.start();
    // The restarted service may listen on another port, so the client is built again.
    client = ServiceClient(service.port());
    EXPECT_EQ(register_with(token, web_page(service.port())).status, 400);
}

TEST_F(VerificationTest, ExpiredForgedOrForeignTokensAreRefused) {
    // These claims are the starting point for the first three cases, each of which spoils one
    // thing: the expiry (a lifetime of -1 second lies in the past), the site key or the signing
    // key.
    nlohmann::json claims = {{"purpose", "human-verification"}, {"siteKey", site_key}, {"jti", "abc"}};
    nlohmann::json other_site = claims;
    other_site["siteKey"] = "another-site";
    std::string session_jwt = sign_up(client).jwt;
    struct Case {
        std::string name, token;
    } cases[] = {
        {"expired", forged_token(claims, std::chrono::seconds(-1))},
        {"another site key", forged_token(other_site, std::chrono::minutes(2))},
        {"signed with another key", JwtSigner(std::string(32, 'k')).sign(claims, std::chrono::minutes(2))},
        {"a session JWT", session_jwt},
        {"garbage", "not-a-token"},
    };
    // The same error text is expected for all five, so the reply does not tell which check refused
    // the token.
    for (const Case& c : cases) {
        Reply reply = register_with(c.token, web_page(service.port()));
        EXPECT_EQ(reply.status, 400) << c.name;
        EXPECT_EQ(reply.body["error"], "The human verification has expired or is not valid. Please complete the human verification again.")
            << c.name;
    }
}

// "desktop" (or no token) skips the check only for the desktop host: its HTTP service sends no Origin,
// its page the private origin. A browser always sends its page's origin, so a web page cannot use it.
TEST_F(VerificationTest, DesktopTokenIsAcceptedOnlyFromTheDesktopHost) {
    struct Case {
        std::string name, token;
        Headers headers;
        int status;
    } cases[] = {
        {"desktop, host HTTP service", "desktop", {}, 201},
        {"desktop, host page", "desktop", {{"Origin", "halvexhost://localhost"}}, 201},
        {"desktop, web page", "desktop", web_page(service.port()), 400},
        {"no token, web page", "", web_page(service.port()), 400},
        {"desktop, unknown origin", "desktop", {{"Origin", "https://evil.example"}}, 403},
    };
    for (const Case& c : cases) {
        Reply reply = register_with(c.token, c.headers);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.text;
        // A refused origin answers 403 and only its status is compared; this text belongs to the
        // 400 cases.
        if (c.status == 400) {
            EXPECT_EQ(reply.body["error"], "Please complete the human verification first.") << c.name;
        }
    }
}

}  // namespace halvex::test
