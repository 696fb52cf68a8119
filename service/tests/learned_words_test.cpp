/*
 * Checks how a pick among the options the analyst offers teaches an organisation a word for a
 * column or value, and how that word is then applied, limited, listed and removed. The first two
 * tests call the functions directly: one derives a word from the question and the pick, the other
 * rewrites a later question with it. The store test works on a migrated database without the HTTP
 * layer. The service tests give two users separate organisations with equal data, then judge the
 * chat answers, the settings endpoint and the audit log. Two of them must first teach a word
 * through a real conversation before they can check its use or removal.
 */
#include <httplib.h>

#include "agent/understanding/learned_words.h"
#include "agent/understanding/question_words.h"
#include "core/clock.h"
#include "settings/learned_word_store.h"
#include "support/analyst_support.h"
#include "support/chat_events.h"
#include "support/migrated_database_test.h"
#include "support/service_test.h"

namespace halvex::test {

namespace {

// Must match the analyst's wording to the letter, since the tests search for it as plain text:
// found means a learned word was applied, not found means it was not.
const char* const learned_note = "(learned from an earlier choice)";

// Case-sensitive, and an empty part counts as found in any text.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two columns end in "cost", so the bare word is ambiguous and needs a choice. North occurs in the
// region column and East does not, which the value cases below rely on.
DatasetSource shipments() {
    return source_of("shipments", {"ship_date", "region", "unit_cost", "shipping_cost"},
                     {{"2026-03-02", "North", "10", "4"}, {"2026-03-05", "South", "20", "6"}, {"2026-03-09", "North", "30", "8"}});
}

}  // namespace

// What a member's pick among the offered options teaches, and what it does not.
TEST(LearnedWordsTest, AChoiceTeachesTheRewrittenWordOnlyWhenItNamesOnePlaceOfTheSource) {
    struct Case {
        const char* asked;
        const char* chosen;
        // No value means the pick must teach nothing. An empty second string means the word stands
        // for the column itself, not for a value in it.
        std::optional<std::pair<std::string, std::string>> column_and_value;
        const char* word;
    };
    const Case cases[] = {
        {"What is the total cost of shipments?", "What is the total Shipping cost of shipments", {{"shipping_cost", ""}}, "cost"},
        {"How many shipments from Nrth?", "How many shipments from North", {{"region", "North"}}, "Nrth"},
        {"How many shipments from North?", "How many shipments from Region North", {{"region", "North"}}, "North"},
        // the option changes more than one place, or names nothing the source holds
        {"What is the total cost of shipments?", "What is the average Shipping cost of shipments today", std::nullopt, ""},
        {"What is the total cost of shipments?", "What is the total cost in purchases", std::nullopt, ""},
        {"What is the total cost of shipments?", "What is the total cost of shipments", std::nullopt, ""},
    };
    DatasetSource source = shipments();
    // The first case traced: the question and the pick differ in one place, "cost" against
    // "Shipping cost", so "cost" is learned as the column shipping_cost with an empty value. For
    // "Nrth" against "North" the replacement is a value, so the column is region and the value is
    // North.
    for (const Case& c : cases) {
        auto word = word_taught_by_choice(c.asked, c.chosen, source);
        // Stops the test on a mismatch, so past this point a missing word is known to be the
        // expected result and can be skipped.
        ASSERT_EQ(word.has_value(), c.column_and_value.has_value()) << c.chosen;
        if (!word) continue;
        EXPECT_EQ(word->word, c.word) << c.chosen;
        EXPECT_EQ(word->dataset, "shipments");
        EXPECT_EQ(word->column, c.column_and_value->first) << c.chosen;
        EXPECT_EQ(word->value, c.column_and_value->second) << c.chosen;
    }
}

// How a learned word reads a later question about its dataset.
TEST(LearnedWordsTest, ALearnedWordReadsAsItsMeaningUnlessItIsGoneOrPartOfALongerName) {
    struct Case {
        LearnedWord word;
        const char* question;
        const char* read_as;  // the question as the analyst reads it
        // Whether the reading must carry the note that tells the user a learned word was applied.
        // It is true exactly where the question is rewritten.
        bool noted;
    };
    // A rewritten question comes back without its question mark, while one left alone keeps it, so
    // the expected texts differ in that too. In the "unit cost" case the learned "cost" sits
    // inside the spelt-out name of another column; replacing it there would turn a clear question
    // into one about shipping cost.
    const Case cases[] = {
        {{"spend", "shipments", "shipping_cost", "", 0}, "What is the total spend?", "What is the total Shipping cost", true},
        {{"nrth", "shipments", "region", "North", 0}, "How many shipments in nrth?", "How many shipments in North", true},
        // a column or value the source no longer holds is ignored
        {{"spend", "shipments", "handling_cost", "", 0}, "What is the total spend?", "What is the total spend?", false},
        {{"nrth", "shipments", "region", "East", 0}, "How many shipments in nrth?", "How many shipments in nrth?", false},
        // a longer name spelt out in the question wins
        {{"cost", "shipments", "shipping_cost", "", 0}, "What is the total unit cost?", "What is the total unit cost?", false},
        {{"cost", "shipments", "shipping_cost", "", 0}, "What is the total cost?", "What is the total Shipping cost", true},
    };
    for (const Case& c : cases) {
        DatasetSource source = shipments();
        // The source is built anew for each case and given one word, so no case can be answered by
        // the word of an earlier one.
        source.learned_words = {c.word};
        LearnedReading reading = read_learned_words(c.question, source);
        // Compared in lower case, so the capitals of a column label do not matter here.
        EXPECT_EQ(lower_case(reading.question), lower_case(c.read_as)) << c.question;
        EXPECT_EQ(has(reading.note, learned_note), c.noted) << c.question << " -> " << reading.note;
    }
}

// The settings come before the store because members are initialised in the order they are
// declared, and the store is built on the settings.
class LearnedWordStoreTest : public MigratedDatabaseTest {
protected:
    SettingsStore settings{database};
    LearnedWordStore store{settings};
};

TEST_F(LearnedWordStoreTest, BoundsAreRefusedWithAClearErrorAndMalformedEntriesAreDropped) {
    struct Case {
        LearnedWord word;
        const char* error;  // empty when kept
    };
    // Each refused entry breaks one bound by the smallest step: 41 characters against 40, an empty
    // dataset, 256 bytes against 255. The first entry is accepted although it has spaces around it
    // and a capital.
    const Case cases[] = {
        {{"  Spend  ", "shipments", "shipping_cost", "", 0}, ""},
        {{std::string(41, 'x'), "shipments", "shipping_cost", "", 0}, "at most 40 characters"},
        {{"spend", "", "shipping_cost", "", 0}, "needs a dataset and a column"},
        {{"spend", "shipments", std::string(256, 'c'), "", 0}, "at most 255 bytes"},
    };
    for (const Case& c : cases) {
        Status kept = store.learn("org1", c.word);
        EXPECT_EQ(kept.ok(), std::string(c.error).empty()) << c.word.word;
        if (!kept.ok()) {
            EXPECT_TRUE(has(kept.error().message, c.error)) << kept.error().message;
        }
    }
    // One entry shows that the three refused words left nothing behind. The stored form is
    // "spend", so the word is trimmed and put in lower case before it is kept. The other
    // organisation's list stays empty, as words are kept per organisation.
    ASSERT_EQ(store.list("org1").size(), 1u);
    EXPECT_EQ(store.list("org1")[0].word, "spend");
    EXPECT_TRUE(store.list("org2").empty());

    // Counts from 1 because "spend" already takes one place. With a limit of 200 this adds word1
    // to word199 and leaves the list exactly full.
    for (std::size_t i = 1; i < max_learned_words; ++i) ASSERT_TRUE(store.learn("org1", {"word" + std::to_string(i), "shipments", "region", "", 0}).ok());
    // Done while the list is full: the same word for the same dataset replaces its entry, here
    // with another column, so the limit must not refuse it. The new word after it has to be
    // refused.
    EXPECT_TRUE(store.learn("org1", {"spend", "shipments", "unit_cost", "", 0}).ok()) << "relearning a kept word takes no new place";
    Status full = store.learn("org1", {"one more", "shipments", "region", "", 0});
    ASSERT_FALSE(full.ok());
    EXPECT_TRUE(has(full.error().message, "already keeps 200 learned words")) << full.error().message;

    // Writes the stored value directly, past the checks in learn(), and replaces the whole list of
    // 200. Of its four entries one has a number as its word, one is no object and one lacks a
    // dataset. The first is kept although it has no "value", so that member may be left out.
    settings.upsert("", "org1", learned_words_setting,
                    R"([{"word":"fine","dataset":"shipments","column":"region"},{"word":7},"text",{"word":"nodataset","column":"region"}])");
    auto words = store.list("org1");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].word, "fine");
}

// Runs the feature through the HTTP API with two users who share no organisation, so that each
// test can show what stays inside one.
class LearnedWordsServiceTest : public ServiceTest {
protected:
    // Both organisations get the same rows, so a different answer to the same question comes from
    // the learned word and not from the data. Purchases has the same two cost columns as
    // shipments, which makes "cost" ambiguous there as well and lets a test show that a word is
    // bound to its dataset.
    void SetUp() override {
        member = sign_up(client);
        organisation = create_organisation(client, member);
        outsider = sign_up(client, "Other User");
        other_organisation = create_organisation(client, outsider, "Other");
        for (const std::string& in : {organisation, other_organisation}) {
            TestUser& owner = in == organisation ? member : outsider;
            store(owner, in, "shipments", {{"ship_date", "2026-03-02"}, {"region", "North"}, {"unit_cost", "10"}, {"shipping_cost", "4"}});
            store(owner, in, "shipments", {{"ship_date", "2026-03-05"}, {"region", "South"}, {"unit_cost", "20"}, {"shipping_cost", "6"}});
            store(owner, in, "purchases", {{"purchase_date", "2026-03-03"}, {"vendor", "Acme"}, {"unit_cost", "7"}, {"shipping_cost", "1"}});
        }
    }

    void store(const TestUser& owner, const std::string& in, const std::string& type, const nlohmann::json& row) {
        // Static, so the record keys keep counting across calls and across the tests of one
        // process, and no two rows get the same key.
        static int index = 0;
        // The row travels as JSON text inside the document, not as a nested object, hence the
        // dump() for raw_data.
        nlohmann::json data = {{"integration_id", "file_" + type}, {"endpoint_id", type + ".csv"}, {"source_type", "csv"},
                               {"data_type", type}, {"organisation_id", in}, {"raw_data", row.dump()},
                               {"record_key", type + "_row_" + std::to_string(index++)}, {"label", type + " - Row"},
                               {"synced_at", iso8601(now_ms())}};
        Reply stored = client.v1("POST", documents_path + "integration_data/documents", nlohmann::json{{"documentId", "unique()"}, {"data", data}},
                                 owner.session());
        ASSERT_EQ(stored.status, 201) << stored.text;
    }

    struct Turn {
        std::string conversation;
        std::string text;
        nlohmann::json interaction;
    };

    // Runs one chat turn. Without a conversation a new one is started, and the defaults are the
    // member and the member's organisation. The reply is a series of events: the text is gathered
    // from them, while the conversation id and the interaction come from the last "complete"
    // event. An object as interaction means the analyst asks back; null means it does not.
    Turn ask(const std::string& message, const std::string& conversation = "", const TestUser* asker = nullptr,
             const std::string& in = "") {
        nlohmann::json body = {{"message", message}, {"mode", "chat"}, {"organisationId", in.empty() ? organisation : in}};
        // A new conversation is requested with an explicit null, not with an empty string.
        body["conversationId"] = conversation.empty() ? nlohmann::json() : nlohmann::json(conversation);
        Reply reply = client.api("POST", "/ai/chat", (asker ? *asker : member).jwt, body);
        EXPECT_EQ(reply.status, 200) << reply.text;
        auto events = events_of(reply.text);
        auto complete = of_type(events, "complete");
        // Without a "complete" event there is no id or interaction to read, and back() on the
        // empty list would be undefined, so the turn carries just its text.
        if (complete.empty()) return {"", answer_text(events), nullptr};
        return {complete.back()["conversationId"], answer_text(events), complete.back()["interaction"]};
    }

    // Asks the ambiguous question and picks the shipping cost among the options.
    void teach_shipping_cost() {
        Turn asked = ask("What is the total cost of shipments?");
        ASSERT_TRUE(asked.interaction.is_object()) << asked.text;
        std::string pick;
        // Options are matched in lower case, and the last one that fits is taken.
        for (const auto& option : asked.interaction["options"])
            if (has(option.get<std::string>(), "shipping cost")) pick = option;
        ASSERT_FALSE(pick.empty()) << asked.interaction.dump();
        // The pick has to go into the conversation that offered it, because it is an answer to
        // that question. A null interaction shows that it settled the matter.
        Turn picked = ask(pick, asked.conversation);
        EXPECT_TRUE(picked.interaction.is_null()) << picked.text;
    }

    nlohmann::json learned_words(const TestUser& asker, const std::string& in) {
        Reply listed = client.api("GET", "/settings/learned-words?organisationId=" + in, asker.jwt);
        EXPECT_EQ(listed.status, 200) << listed.text;
        return listed.body["words"];
    }

    std::vector<nlohmann::json> audit_entries(const std::string& action) {
        std::vector<nlohmann::json> found;
        Reply listed = client.api("GET", "/agent/audit?limit=100", member.jwt);  // held here: a loop over a temporary reply's member would read freed memory
        for (const auto& entry : listed.body["data"])
            if (entry["action"] == action) found.push_back(entry);
        return found;
    }

    TestUser member, outsider;
    std::string organisation, other_organisation;
};

TEST_F(LearnedWordsServiceTest, AChoiceTeachesTheWorkspaceAWordForThatDatasetOnly) {
    teach_shipping_cost();
    nlohmann::json words = learned_words(member, organisation);
    ASSERT_EQ(words.size(), 1u) << words.dump();
    EXPECT_EQ(words[0]["word"], "cost");
    EXPECT_EQ(words[0]["dataset"], "shipments");
    EXPECT_EQ(words[0]["column"], "shipping_cost");
    // Teaching one word must leave one audit entry, whose summary names the word.
    ASSERT_EQ(audit_entries("settings.learned_word").size(), 1u);
    EXPECT_TRUE(has(audit_entries("settings.learned_word")[0]["summary"], "cost")) << audit_entries("settings.learned_word")[0].dump();

    struct Case {
        const char* question;
        // Pointers to fixture members, which SetUp has filled by now and which outlive the cases.
        const TestUser* asker;
        const std::string* in;
        bool reads_learned;  // else the analyst asks back as before
    };
    const Case cases[] = {
        {"What is the average cost of shipments?", &member, &organisation, true},
        {"What is the total cost of purchases?", &member, &organisation, false},      // another dataset
        {"What is the total cost of shipments?", &outsider, &other_organisation, false},  // another organisation
    };
    // Each question opens a new conversation, so a learned reading can come from the stored word
    // alone and not from the earlier turns. The first case asks for an average although the word
    // was learned from a total: the word is kept, not the question.
    for (const Case& c : cases) {
        Turn answer = ask(c.question, "", c.asker, *c.in);
        EXPECT_EQ(has(answer.text, "\u201ccost\u201d read as shipping cost " + std::string(learned_note)), c.reads_learned) << c.question << "\n" << answer.text;
        // The two outcomes exclude each other: either the word is read and nothing is asked back,
        // or the analyst asks and no note appears.
        EXPECT_EQ(answer.interaction.is_null(), c.reads_learned) << c.question << "\n" << answer.text;
    }
    // Being asked about "cost" without picking an option has taught the other organisation
    // nothing.
    EXPECT_TRUE(learned_words(outsider, other_organisation).empty());
    EXPECT_EQ(client.api("GET", "/settings/learned-words?organisationId=" + organisation, outsider.jwt).status, 403);
}

TEST_F(LearnedWordsServiceTest, ARemovedWordIsNoLongerUsedAndOnlyAMemberRemovesIt) {
    teach_shipping_cost();
    std::string path = "/settings/learned-words?organisationId=" + organisation + "&dataset=shipments&word=cost";
    // The two refused requests come first. The member's request then succeeds, which shows that
    // neither the outsider nor the wrong dataset removed the word.
    EXPECT_EQ(client.api("DELETE", path, outsider.jwt).status, 403);
    EXPECT_EQ(client.api("DELETE", "/settings/learned-words?organisationId=" + organisation + "&dataset=purchases&word=cost", member.jwt).status, 404);
    Reply removed = client.api("DELETE", path, member.jwt);
    ASSERT_EQ(removed.status, 200) << removed.text;
    EXPECT_TRUE(learned_words(member, organisation).empty());
    ASSERT_EQ(audit_entries("settings.learned_word_removed").size(), 1u);

    // With the word gone, "cost" is ambiguous again, so the analyst must ask back as it did before
    // the teaching.
    Turn again = ask("What is the average cost of shipments?");
    EXPECT_FALSE(has(again.text, learned_note)) << again.text;
    EXPECT_TRUE(again.interaction.is_object()) << again.text;
}

TEST_F(LearnedWordsServiceTest, AStoredWordWhoseColumnIsGoneIsIgnored) {
    // Saved through the general settings endpoint, since no choice could teach a column that
    // shipments does not have. This is the state left behind when a column disappears after its
    // word was learned.
    nlohmann::json stale = nlohmann::json::array({{{"word", "spend"}, {"dataset", "shipments"}, {"column", "handling_cost"}, {"value", ""}}});
    Reply saved = client.api("POST", "/settings", member.jwt,
                             nlohmann::json{{"organisationId", organisation}, {"settingKey", "learned_words"}, {"settingValue", stale}});
    ASSERT_EQ(saved.status, 200) << saved.text;
    Turn answer = ask("What is the total spend of shipments?");
    EXPECT_FALSE(has(answer.text, learned_note)) << answer.text;
    EXPECT_FALSE(has(answer.text, "handling")) << answer.text;
}

}  // namespace halvex::test
