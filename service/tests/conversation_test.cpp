/*
 * Checks the conversation store against a database: exchanges are appended and read back, access
 * is tied to the owner's user id, and lists are filtered and ordered. Each test creates its own
 * conversations and passes the returned ids to later calls. Appending an exchange also moves the
 * conversation's updated_at, which the list order depends on.
 */
#include "conversations/conversation_store.h"
#include "support/migrated_database_test.h"

namespace halvex::test {

class ConversationStoreTest : public MigratedDatabaseTest {
protected:
    // The base class is constructed before this member, so its database is ready to be handed over
    // here.
    ConversationStore store{database};
};

TEST_F(ConversationStoreTest, ExchangesAreKeptInOrderWithTheirRecords) {
    ConversationRecord conversation = store.create("user-1", "org-1", "Orders last month", "halvex-agent");
    ASSERT_EQ(conversation.id.size(), 20u);
    store.append_exchange(conversation.id, {"How many orders?", "**27** orders.", {{{"name", "Orders"}}},
                                            {{"totalTokens", 12}}, {{"components", nlohmann::json::array()}}, 1000});
    // Null usage and rich response must come back as JSON null, not as an empty object.
    store.append_exchange(conversation.id, {"And the month before?", "31 orders.", nlohmann::json::array(), nullptr, nullptr, 2000});

    auto exchanges = store.exchanges(conversation.id);
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].query, "How many orders?");
    EXPECT_EQ(exchanges[0].sources[0]["name"], "Orders");
    EXPECT_EQ(exchanges[0].usage["totalTokens"], 12);
    EXPECT_TRUE(exchanges[0].rich_response.contains("components"));
    EXPECT_EQ(exchanges[1].answer, "31 orders.");
    EXPECT_TRUE(exchanges[1].usage.is_null());
    // The time given with the last exchange, 2000, replaces whatever create had set.
    EXPECT_EQ(store.find(conversation.id, "user-1")->updated_at, 2000);
}

TEST_F(ConversationStoreTest, OnlyTheOwnerFindsRenamesAndDeletes) {
    ConversationRecord mine = store.create("user-1", "org-1", "Mine", "halvex-agent");
    // To another user the conversation looks absent: no record and a plain false. The refused
    // calls must also change nothing, since the owner still finds it below.
    EXPECT_FALSE(store.find(mine.id, "user-2"));
    EXPECT_FALSE(store.rename(mine.id, "user-2", "Taken"));
    EXPECT_FALSE(store.remove(mine.id, "user-2"));
    EXPECT_TRUE(store.list("user-2", {}).empty());

    EXPECT_TRUE(store.rename(mine.id, "user-1", "Renamed"));
    EXPECT_EQ(store.find(mine.id, "user-1")->name, "Renamed");
    store.append_exchange(mine.id, {"q", "a", nlohmann::json::array(), nullptr, nullptr, 0});
    EXPECT_TRUE(store.remove(mine.id, "user-1"));
    EXPECT_FALSE(store.find(mine.id, "user-1"));
    EXPECT_TRUE(store.exchanges(mine.id).empty()) << "exchanges go with their conversation";
}

TEST_F(ConversationStoreTest, ListsFilterBySourceNewestFirst) {
    ConversationRecord agent = store.create("user-1", "", "Agent", "halvex-agent");
    ConversationRecord portal = store.create("user-1", "", "Portal", "chat");
    ConversationRecord feed = store.create("user-1", "", "Feed", "feed");
    // Puts Agent, the first one created, ahead of the two created after it.
    store.append_exchange(agent.id, {"q", "a", nlohmann::json::array(), nullptr, nullptr, agent.updated_at + 5000});

    auto names = [](const std::vector<ConversationRecord>& records) {
        std::vector<std::string> list;
        for (const auto& record : records) list.push_back(record.name);
        return list;
    };
    EXPECT_EQ(names(store.list("user-1", {})), (std::vector<std::string>{"Agent", "Feed", "Portal"}));
    EXPECT_EQ(names(store.list("user-1", {{"chat", "halvex-agent"}})), (std::vector<std::string>{"Agent", "Portal"}));
    EXPECT_EQ(names(store.list("user-1", {{"feed"}, true})), (std::vector<std::string>{"Feed"}));
    // With true the order turns to oldest first: Portal, Feed, Agent. The limit of 2 applies after
    // the ordering and drops Agent.
    EXPECT_EQ(names(store.list("user-1", {{}, true, 2})), (std::vector<std::string>{"Portal", "Feed"}));
}

}  // namespace halvex::test
