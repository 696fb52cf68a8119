/*
 * Requests the server-rendered portal pages over HTTP and inspects their HTML and headers. Tests
 * sign up a user, give that user an organisation and sometimes a list of data sources through the
 * API, then fetch pages with the session as a cookie. They cover what a signed-in user sees, what
 * guests and other users must not see, and how outside text is escaped in HTML and in links. The
 * last test starts the service with altered deployment profiles, because the portal settings are
 * read from there.
 */
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/demo_session.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

// The portal pages take the session from a Cookie header, named after the project, where the API
// calls in these tests use the JWT or session headers.
Headers cookie_of(const TestUser& user) { return {{"Cookie", "a_session_" + project_id + "=" + user.session_value}}; }

// Stores the workspace's integrations_config list as the Data and Integrations pages do.
void store_data_sources(const ServiceClient& client, const TestUser& user, const std::string& organisation, const nlohmann::json& list) {
    // The list replaces what is stored under this key for the organisation as one value, so a test
    // that wants several data sources passes them together.
    client.api("POST", "/settings", user.jwt,
               nlohmann::json{{"userId", user.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"}, {"settingValue", list}});
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A copy of the default deployment profile with `line` in place of the SERVE_PORTAL setting.
std::string profile_with(const std::filesystem::path& folder, const std::string& line) {
    // Drops the lines that begin with SERVE_PORTAL= and also those that begin with PORTAL_URL=,
    // then appends `line`. That argument may hold several settings separated by line breaks, or
    // leave one of the two out, and no default value remains beside it.
    std::ifstream source(HALVEX_DEPLOY_FILE);
    std::ostringstream profile;
    for (std::string current; std::getline(source, current);)
        if (current.rfind("SERVE_PORTAL=", 0) != 0 && current.rfind("PORTAL_URL=", 0) != 0) profile << current << "\n";
    profile << line << "\n";
    std::filesystem::path file = folder / "profile.env";
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed out. The name is fixed: a second call with the same folder overwrites the
    // first profile.
    std::ofstream(file) << profile.str();
    return file.string();
}

}  // namespace

using PortalTest = ServiceTest;

TEST_F(PortalTest, AccountPageShowsThePlanAndUsageOfTheSignedInUserWithLinksBack) {
    TestUser user = sign_up(client, "Dana Reeve");
    create_organisation(client, user, "Harbour Lane");

    Reply page = client.send("GET", "/portal/account", "", cookie_of(user));
    ASSERT_EQ(page.status, 200) << page.text;
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    // Expected texts are written as they stand in the HTML, with "&" as "&amp;". The user has
    // asked nothing yet, so the usage line reads 0 of 250,000.
    for (const std::string& part : std::vector<std::string>{
             "Plans &amp; billing", "Dana Reeve (" + user.email + ")", "Harbour Lane", "<dd>Free</dd>", "<dd>0 of 250,000 (0%)</dd>",
             "Billing and invoices are not available in the local deployment.", "href=\"/#/settings\"", "href=\"/#/\""})
        EXPECT_TRUE(has(page.text, part)) << part << "\n" << page.text;
    EXPECT_FALSE(has(page.text, "<script"));
    std::string policy = page.header("content-security-policy");
    // With default-src 'none' and no script-src, a browser falls back to the default and runs no
    // scripts on the page, which matches the absence of script tags above.
    EXPECT_TRUE(has(policy, "default-src 'none'")) << policy;
    EXPECT_FALSE(has(policy, "script-src")) << policy;
    // The page shows one user's data, so no cache may keep a copy for later.
    EXPECT_EQ(page.header("cache-control"), "no-store");

    // Fetched without a cookie, so the stylesheet also reaches guests, whose sign-in pages come
    // from the same portal.
    Reply stylesheet = client.send("GET", "/portal/portal.css");
    EXPECT_EQ(stylesheet.status, 200);
    EXPECT_EQ(stylesheet.header("content-type"), "text/css; charset=utf-8");
}

TEST_F(PortalTest, EveryPageAsksAGuestOrAnEndedSessionToSignInAndShowsNoData) {
    TestUser user = sign_up(client, "Dana Reeve");
    std::string organisation = create_organisation(client, user, "Harbour Lane");
    // Gives the int-1 path below a real data source, so the page would have something to show if
    // the session check failed.
    store_data_sources(client, user, organisation, nlohmann::json::array({{{"id", "int-1"}, {"name", "Orders API"}, {"type", "rest"}}}));
    Headers ended = cookie_of(user);
    // Has to succeed, or the `ended` headers would carry a live session and the loop would test
    // the wrong thing. The cookie itself stays as it was; the session behind it is what ends.
    ASSERT_EQ(client.v1("DELETE", "/v1/account/sessions/current", std::nullopt, user.session()).status, 204);

    // Three kinds of visitor (no cookie, an ended session, a cookie value that is not from this
    // sign-up) times eight paths makes 24 requests. Each is answered with status 200 and a sign-in
    // page, not with an error status.
    for (const Headers& headers : {Headers{}, ended, Headers{{"Cookie", "a_session_" + project_id + "=bm90IGEgc2Vzc2lvbg=="}}}) {
        for (const char* path : {"/portal", "/portal/", "/portal/account", "/portal/ai", "/portal/ai-feed",
                                        "/portal/ai-settings", "/portal/data-sources", "/portal/data-sources/int-1"}) {
            Reply page = client.send("GET", path, "", headers);
            EXPECT_EQ(page.status, 200) << path;
            EXPECT_TRUE(has(page.text, "Sign in to continue")) << path;
            EXPECT_TRUE(has(page.text, "href=\"/#/auth\"")) << path;
            for (const std::string& data : {std::string("Dana Reeve"), user.email, std::string("Harbour Lane"), std::string("Orders API")})
                EXPECT_FALSE(has(page.text, data)) << path << " shows " << data;
        }
    }
}

TEST_F(PortalTest, OutsideValuesAreEscaped) {
    TestUser user = sign_up(client, "<script>alert(1)</script>");
    std::string organisation = create_organisation(client, user, "\"><img src=x onerror=alert(2)>");
    // The id holds characters with a meaning in URLs or HTML: "/" would split the path, "?" would
    // start a query, "#" a fragment, and the quote would end the href attribute.
    store_data_sources(client, user, organisation, nlohmann::json::array({{{"id", "a/b\"c?d#e"}, {"name", "<b>Orders</b> & more"}, {"type", "rest"}}}));

    Reply account = client.send("GET", "/portal", "", cookie_of(user));
    EXPECT_TRUE(has(account.text, "&lt;script&gt;alert(1)&lt;/script&gt;")) << account.text;
    EXPECT_TRUE(has(account.text, "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;")) << account.text;
    Reply sources = client.send("GET", "/portal/data-sources", "", cookie_of(user));
    // In a link the id is percent-encoded: a/b"c?d#e becomes a%2Fb%22c%3Fd%23e. The name beside it
    // is text and gets HTML entities instead.
    EXPECT_TRUE(has(sources.text, "href=\"/portal/data-sources/a%2Fb%22c%3Fd%23e\"")) << sources.text;
    EXPECT_TRUE(has(sources.text, "&lt;b&gt;Orders&lt;/b&gt; &amp; more")) << sources.text;
    // Following that link must lead back to the stored id, so the service has to split the path
    // before it decodes the segment; otherwise %2F would count as a separator.
    Reply source = client.send("GET", "/portal/data-sources/a%2Fb%22c%3Fd%23e", "", cookie_of(user));
    EXPECT_EQ(source.status, 200) << source.text;
    EXPECT_TRUE(has(source.text, "<title>&lt;b&gt;Orders&lt;/b&gt; &amp; more · Halvex portal</title>")) << source.text;
    // The not-found page repeats the requested path in decoded form, which makes the path one more
    // outside value to escape.
    Reply missing = client.send("GET", "/portal/%3Cscript%3Ealert(3)%3C%2Fscript%3E");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(has(missing.text, "/portal/&lt;script&gt;alert(3)&lt;/script&gt;")) << missing.text;
    for (const Reply& page : {account, sources, source, missing}) EXPECT_FALSE(has(page.text, "<script")) << page.text;
}

TEST_F(PortalTest, UnknownPagesAndOtherWorkspacesDataSourcesAreNotFound) {
    TestUser owner = sign_up(client, "Owner");
    std::string organisation = create_organisation(client, owner, "Owner Co");
    store_data_sources(client, owner, organisation, nlohmann::json::array({{{"id", "int-owner"}, {"name", "Owner ledger"}, {"type", "rest"}}}));
    TestUser other = sign_up(client, "Other");
    create_organisation(client, other, "Other Co");

    // Shows that the id exists and opens for its owner, so the 404 for the other user below comes
    // from ownership and not from a wrong id.
    EXPECT_EQ(client.send("GET", "/portal/data-sources/int-owner", "", cookie_of(owner)).status, 200);
    // A data source of another workspace gets the same answer as a page that does not exist, which
    // does not reveal that the id is in use. The last entry has no cookie: an unknown path gives a
    // guest a 404 as well, not the sign-in page.
    for (const auto& [path, headers] : std::vector<std::pair<std::string, Headers>>{
             {"/portal/data-sources/int-owner", cookie_of(other)},
             {"/portal/ai-feed/no-such-insight", cookie_of(owner)},
             {"/portal/billing", cookie_of(owner)},
             {"/portal/nothing/here", {}},
         }) {
        Reply page = client.send("GET", path, "", headers);
        EXPECT_EQ(page.status, 404) << path;
        EXPECT_TRUE(has(page.text, "Page not found")) << path;
        EXPECT_TRUE(has(page.text, "href=\"/#/\"")) << path;
        EXPECT_FALSE(has(page.text, "Owner ledger")) << path;
    }
    // The path exists but takes no POST, hence 405 and not 404.
    EXPECT_EQ(client.send("POST", "/portal/account", "{}", cookie_of(owner)).status, 405);
    // Paths that only start with the portal's name belong to the web deployment.
    EXPECT_TRUE(has(client.send("GET", "/portals").text, "<title>Halvex Agent</title>"));
}

TEST_F(PortalTest, TheDemoWorkspacesPagesListItsUsageConversationsInsightsAndDataSources) {
    DemoSession demo = sign_in_demo(client, service);
    Headers cookie = demo.cookie();
    const std::string& jwt = demo.jwt;
    // This question gives the account page a usage above zero and the conversation page an entry;
    // the insight request after it fills the feed.
    ASSERT_EQ(client.api("POST", "/ai/chat", jwt, nlohmann::json{{"message", "How many orders did we have last month?"}, {"source", "halvex-agent"}}).status, 200);
    ASSERT_EQ(client.api("POST", "/ai/insights/generate", jwt, nlohmann::json::object()).status, 200);

    Reply account = client.send("GET", "/portal/account", "", cookie);
    // The first digit must be 1 to 9, so a page that still reports 0 tokens does not match.
    EXPECT_TRUE(std::regex_search(account.text, std::regex("<dd>[1-9][0-9,]* of 250,000 \\([0-9.]+%\\)</dd>"))) << account.text;
    Reply conversations = client.send("GET", "/portal/ai", "", cookie);
    EXPECT_TRUE(has(conversations.text, "<a href=\"/#/c/")) << conversations.text;

    // Each listed insight and data source links to a page of its own.
    std::smatch link;
    Reply feed = client.send("GET", "/portal/ai-feed", "", cookie);
    // The match refers into feed.text, so that reply must outlive its use; the str() call below
    // copies the captured path. The same `link` is filled again from the data source page.
    ASSERT_TRUE(std::regex_search(feed.text, link, std::regex("href=\"(/portal/ai-feed/[^\"]+)\""))) << feed.text;
    Reply insight = client.send("GET", link[1].str(), "", cookie);
    EXPECT_EQ(insight.status, 200);
    EXPECT_TRUE(has(insight.text, "<dt>Times seen</dt><dd>1</dd>")) << insight.text;
    Reply sources = client.send("GET", "/portal/data-sources", "", cookie);
    ASSERT_TRUE(std::regex_search(sources.text, link, std::regex("href=\"(/portal/data-sources/[^\"]+)\""))) << sources.text;
    Reply source = client.send("GET", link[1].str(), "", cookie);
    EXPECT_EQ(source.status, 200);
    EXPECT_TRUE(has(source.text, "its records come from an imported file")) << source.text;
    EXPECT_TRUE(has(source.text, "href=\"/#/data\"")) << source.text;
}

TEST(PortalProfileTest, AProfileWithoutTheSettingServesNoPortalAndAWrongSettingStopsTheStart) {
    // The process id in the name keeps test runs at the same time from sharing a folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("halvex-portal-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // PORTAL_URL alone does not turn the portal on. The portal path then gets the web
        // application's page with status 200, and the block ends this service object before the
        // failing starts below.
        ServiceProcess hosted({"--deploy", profile_with(folder, "PORTAL_URL=https://portal.example.com")});
        Reply page = ServiceClient(hosted.port()).send("GET", "/portal/account");
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(has(page.text, "<title>Halvex Agent</title>")) << page.text;
    }
    // In turn: an https address on another host, a loopback address whose path is /api and not
    // /portal, and a SERVE_PORTAL value of "maybe". Each must end the process with an error that
    // names one of the two settings.
    for (const char* settings : {"SERVE_PORTAL=yes\nPORTAL_URL=https://portal.example.com",
                                        "SERVE_PORTAL=yes\nPORTAL_URL=http://127.0.0.1:8787/api",
                                        "SERVE_PORTAL=maybe\nPORTAL_URL=http://127.0.0.1:8787/portal"}) {
        CompletedRun run = run_service_command({"--data", (folder / "data").string(), "--deploy", profile_with(folder, settings)});
        EXPECT_NE(run.exit_code, 0) << settings;
        EXPECT_TRUE(has(run.output, "SERVE_PORTAL") || has(run.output, "PORTAL_URL")) << run.output;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace halvex::test
