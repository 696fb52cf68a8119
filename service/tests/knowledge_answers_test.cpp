/*
 * Sends questions to the service's chat endpoint and checks the answer wording and the sources
 * named with it, first for uploaded knowledge documents, then for a spreadsheet attached to the
 * request. SetUp gives each test a fresh user and organisation; upload puts documents into a
 * user's dataset, and ask posts a question and splits the reply's event stream into the "complete"
 * event and the answer text. Sources are read from that event through source_names, wording from
 * the text. The attachment tests also check that nothing appears in the integration_data
 * collection.
 */
#include "crypto/base64.h"
#include "support/chat_events.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

// The context text the Web UI sends for a spreadsheet attached without saving it.
const std::string attached_context =
    "Attached file (temporary analysis only \xE2\x80\x94 NOT saved): invoices.csv\n"
    "Rows: 1200; fields: 3\n"
    "Field profile:\n"
    "- customer [text] distinct=41; top: Acme (300), Globex (120), Initech (90)\n"
    "- invoice amount [number] min=-120.5 max=9,800 mean=412.37 sum=494,844\n"
    "- issued [date] from=2024-01-02 to=2024-12-30\n"
    "Sample rows (first 5):\n"
    "{\"customer\":\"Acme\",\"invoice amount\":\"10\",\"issued\":\"2024-01-02\"}\n"
    "{\"customer\":\"Globex\",\"invoice amount\":\"20\",\"issued\":\"2024-01-03\"}\n"
    "{\"customer\":\"Initech\",\"invoice amount\":\"30\",\"issued\":\"2024-01-04\"}\n"
    "{\"customer\":\"Hooli\",\"invoice amount\":\"40\",\"issued\":\"2024-01-05\"}\n"
    "{\"customer\":\"Umbrella\",\"invoice amount\":\"50\",\"issued\":\"2024-01-06\"}\n"
    "Rules: answer from this profile and the sample rows; never print the full dataset or raw rows; do not save, upload or import "
    "this file unless the user explicitly asks to.";

}  // namespace

class KnowledgeAnswersTest : public ServiceTest {
protected:
    void SetUp() override {
        user = sign_up(client);
        organisation = create_organisation(client, user);
    }

    // Reads the first llm_user_settings document visible to the owner's own session. It relies on
    // there being one: with an empty list the conversion to a string throws and the test fails
    // here.
    std::string dataset_of(const TestUser& owner) {
        Reply list = client.v1("GET", documents_path + "llm_user_settings/documents", std::nullopt, owner.session());
        return list.body["documents"][0]["datasetId"];
    }

    // Looks the dataset up for the given owner on every call, so a test can also place a document
    // with a second user. ASSERT_EQ leaves only this helper on failure; the calling test goes on.
    void upload(const TestUser& owner, const std::string& name, const std::string& text) {
        Reply reply = client.api("POST", "/agent/knowledge", owner.jwt,
                                 nlohmann::json{{"action", "uploadDocument"}, {"datasetId", dataset_of(owner)}, {"fileName", name},
                                                {"mimeType", "text/markdown"}, {"base64", base64_encode(text)}});
        ASSERT_EQ(reply.status, 200) << reply.text;
    }

    // Asks in chat mode and answers the "complete" event and the answer text.
    std::pair<nlohmann::json, std::string> ask(const std::string& question, const std::string& context = "") {
        nlohmann::json body = {{"message", question}, {"source", "halvex-agent"}, {"mode", "chat"}, {"workspaceId", "all"}};
        // The key is left out when there is no context, so a plain question does not carry an
        // empty attachment.
        if (!context.empty()) body["context"] = context;
        Reply reply = client.api("POST", "/ai/chat", user.jwt, body);
        EXPECT_EQ(reply.status, 200) << reply.text;
        auto events = events_of(reply.text);
        auto complete = of_type(events, "complete");
        // EXPECT is needed here because ASSERT only works in functions returning void. The test
        // therefore continues after a failure, and the check on the next line keeps it from
        // indexing an empty vector.
        EXPECT_EQ(complete.size(), 1u) << reply.text;
        return {complete.empty() ? nlohmann::json() : complete[0], answer_text(events)};
    }

    // Keeps the order and any repeats of the event's sources, so comparing with a vector checks
    // that there are no extra or duplicate names.
    std::vector<std::string> source_names(const nlohmann::json& complete) {
        std::vector<std::string> names;
        for (const auto& source : complete["sources"]) names.push_back(source["name"]);
        return names;
    }

    TestUser user;
    std::string organisation;
};

TEST_F(KnowledgeAnswersTest, CitesTheCallersMatchingKnowledgeDocuments) {
    upload(user, "Returns policy.md", "# Returns\n\nRefunds are paid within 30 days of delivery for unused goods.");
    upload(user, "Holidays.md", "The office closes for two weeks in August.");
    // This document shares "refund" and "delivery" with the question as well, so it would turn up
    // among the sources if the search crossed from one user to another.
    TestUser other = sign_up(client, "Other");
    upload(other, "Other refunds.md", "Refunds for delivery problems are paid at once.");

    auto [cited, cited_text] = ask("What is our refund policy after delivery?");
    EXPECT_EQ(source_names(cited), (std::vector<std::string>{"Returns policy.md"})) << cited_text;
    auto [unrelated, unrelated_text] = ask("Which product sold best?");
    // Other kinds of source may be named here; only knowledge documents, recognised by their .md
    // ending, must be absent. With no sources the loop passes.
    for (const std::string& name : source_names(unrelated)) EXPECT_EQ(name.find(".md"), std::string::npos) << name;
}

TEST_F(KnowledgeAnswersTest, AnswersFromThePassageThatStatesItOrDeclinesWithoutASource) {
    // Heading, paragraph and list item are all present so that the cases can check what is quoted:
    // one sentence of the paragraph, or the list item without its dash, and never the whole
    // document.
    upload(user, "Refund policy.md",
           "# Refund policy\n\nCustomers may return unused goods. Refunds are allowed within 30 days of delivery.\n\n- Shipping costs are not refunded.");
    upload(user, "Holidays.md", "The office closes for two weeks in August.");
    struct Case {
        std::string question;
        std::string answer;  // the answer's beginning; empty for a decline
        std::string source;
    };
    // The two declines share words with the documents. "policy" occurs but "warranty" does not;
    // "weeks" stands in Holidays.md and "refund policy" in the other file, so no single passage
    // states the answer. Matching on a few common words must not be enough.
    const std::vector<Case> cases = {
        {"How many days does the refund policy allow?", "**30 days**, according to **Refund policy.md**:\n\n> Refunds are allowed within 30 days of delivery.",
         "Refund policy.md"},
        {"Are shipping costs refunded?", "According to **Refund policy.md**:\n\n> Shipping costs are not refunded.", "Refund policy.md"},
        {"When does the office close?", "According to **Holidays.md**:\n\n> The office closes for two weeks in August.", "Holidays.md"},
        {"How many days does the warranty policy allow?", "", ""},
        {"How many weeks of refund policy training are required?", "", ""},
    };
    for (const Case& c : cases) {
        auto [complete, text] = ask(c.question);
        // Either wording counts as a decline, but neither may quote a document or name a source.
        if (c.answer.empty()) {
            EXPECT_TRUE(text.starts_with("None of your knowledge documents states that") || text.starts_with("I can't answer that")) << c.question << "\n" << text;
            EXPECT_EQ(text.find("according to"), std::string::npos) << text;
            EXPECT_TRUE(source_names(complete).empty()) << c.question << " declines without naming a source";
        } else {
            EXPECT_TRUE(text.starts_with(c.answer)) << c.question << "\n" << text;
            // Compares the whole list, so the document that does not state the answer must not be
            // cited beside the one that does.
            EXPECT_EQ(source_names(complete), std::vector<std::string>{c.source}) << c.question;
        }
    }
}

TEST_F(KnowledgeAnswersTest, AnswersAnAttachedFileFromItsProfileOnly) {
    // The figures can only come from the profile line: the five sample rows alone would average 30
    // and total 150, not 412.37 and 494,844.
    auto [figures, figures_text] = ask("What is the average invoice amount?", attached_context);
    EXPECT_NE(figures_text.find("**invoice amount** in invoices.csv: from -120.5 to 9,800, average 412.37, total 494,844"), std::string::npos)
        << figures_text;
    EXPECT_EQ(source_names(figures), (std::vector<std::string>{"invoices.csv"}));
    // Hooli occurs only in the sample rows, not among the profile's top customers, so finding it
    // would mean that a raw row was printed.
    EXPECT_EQ(figures_text.find("Hooli"), std::string::npos) << "no raw rows unless asked for a sample";

    auto [summary, summary_text] = ask("Analyse the attached file(s) only. Do not save or import them; summarise what they contain.", attached_context);
    EXPECT_NE(summary_text.find("**invoices.csv** has 1200 rows and 3 fields"), std::string::npos) << summary_text;
    EXPECT_NE(summary_text.find("most frequent: Acme (300), Globex (120), Initech (90)"), std::string::npos) << summary_text;
    EXPECT_NE(summary_text.find("**issued** (date): from 2024-01-02 to 2024-12-30"), std::string::npos) << summary_text;

    auto [sample, sample_text] = ask("Show me a sample of the customers", attached_context);
    // Initech is the third sample row and Hooli the fourth, which puts these two checks on either
    // side of the limit of three.
    EXPECT_NE(sample_text.find("Initech"), std::string::npos) << sample_text;
    EXPECT_EQ(sample_text.find("Hooli"), std::string::npos) << "at most three sample rows: " << sample_text;

    Reply stored = client.v1("GET", documents_path + "integration_data/documents", std::nullopt, user.session());
    EXPECT_EQ(stored.body["total"], 0) << "asking about an attached file stores none of it";
}

TEST_F(KnowledgeAnswersTest, QueriesAnAttachedCsvOverItsRowsWithEveryFilter) {
    // The file itself travels in the request's files; its rows answer, filtered, and nothing is stored.
    std::string csv = "customer,invoice amount,issued\nAcme,10,2024-01-02\nGlobex,20,2024-01-03\nAcme,30,2024-02-04\n\"Acme\",\"1,000\",2024-03-05\n";
    // The context still carries the profile with its sum of 494,844, while the file's own rows add
    // up to far less, so the totals below show which of the two was used. The nested braces make
    // "files" an array holding one object.
    nlohmann::json body = {{"message", "Total invoice amount for Acme in January 2024"}, {"source", "halvex-agent"}, {"mode", "chat"},
                           {"context", attached_context}, {"temporary", true},
                           {"files", {{{"name", "invoices.csv"}, {"mimeType", "text/csv"}, {"base64", base64_encode(csv)}}}}};
    Reply reply = client.api("POST", "/ai/chat", user.jwt, body);
    ASSERT_EQ(reply.status, 200) << reply.text;
    std::string text = answer_text(events_of(reply.text));
    // Only the first row passes both filters: Globex's 20 falls to the customer, Acme's 30 and
    // 1,000 to the month.
    EXPECT_NE(text.find("Total invoice amount: **10**."), std::string::npos) << text;
    EXPECT_NE(text.find("From the attached file invoices.csv, nothing saved:"), std::string::npos) << text;
    // The same request without the month lets all three Acme rows through: 10 + 30 + 1,000 =
    // 1,040. The last one is quoted in the CSV, so its comma must be read as part of the number
    // and not as a field separator.
    body["message"] = "Total invoice amount for Acme";
    text = answer_text(events_of(client.api("POST", "/ai/chat", user.jwt, body).text));
    EXPECT_NE(text.find("Total invoice amount: **1,040**."), std::string::npos) << text;
    Reply stored = client.v1("GET", documents_path + "integration_data/documents", std::nullopt, user.session());
    EXPECT_EQ(stored.body["total"], 0);
}

TEST_F(KnowledgeAnswersTest, RefusesAContextThatIsNotTextOrTooLong) {
    // The number fails on its type; the second value is proper text of 100,001 characters and
    // fails on its length alone.
    for (const nlohmann::json& context : {nlohmann::json(42), nlohmann::json(std::string(100'001, 'x'))}) {
        Reply reply = client.api("POST", "/ai/chat", user.jwt, nlohmann::json{{"message", "Hi"}, {"context", context}});
        EXPECT_EQ(reply.status, 400) << reply.text;
    }
}

}  // namespace halvex::test
