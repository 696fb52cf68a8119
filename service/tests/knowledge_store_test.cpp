#include <filesystem>

#include "knowledge/knowledge_store.h"
#include "support/migrated_database_test.h"

namespace halvex::test {

namespace fs = std::filesystem;

// The store itself, with small limits, so that replacing a document can be checked against them.
class KnowledgeStoreTest : public MigratedDatabaseTest {
protected:
    std::vector<std::string> names(const std::string& user = "u1", const std::string& dataset = "d1") {
        std::vector<std::string> listed;
        for (const KnowledgeDocument& document : store.list(user, dataset, 100)) listed.push_back(document.name);
        return listed;
    }

    KnowledgeStore store{database, folder / "knowledge", KnowledgeLimits{120, 150, 2}};
};

TEST_F(KnowledgeStoreTest, ReplacingUnderASourceKeyKeepsOneDocumentPerSource) {
    auto first = store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", std::string(80, 'a'));
    ASSERT_TRUE(first) << first.error().message;
    // The replacement counts instead of the document it replaces: 100 bytes fit the 150 of the user.
    auto second = store.replace("u1", "d1", "orders", "Orders renamed.md", "text/markdown", std::string(100, 'b'));
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders renamed.md"}));
    EXPECT_FALSE(fs::exists(folder / "knowledge" / first->id)) << "the replaced file goes with its row";
    EXPECT_TRUE(fs::exists(folder / "knowledge" / second->id));

    // A plain upload of the same name is another document; another dataset has its own source.
    ASSERT_TRUE(store.add("u1", "d1", "Orders renamed.md", "text/markdown", std::string(40, 'c')));
    ASSERT_TRUE(store.replace("u2", "d2", "orders", "Orders.md", "text/markdown", "x"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders renamed.md", "Orders renamed.md"}));
    EXPECT_EQ(names("u2", "d2"), (std::vector<std::string>{"Orders.md"}));

    // Full: a new source is refused and nothing changes; the existing one can still be replaced.
    auto refused = store.replace("u1", "d1", "items", "Items.md", "text/markdown", "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 413);
    EXPECT_EQ(names().size(), 2u);
    auto too_large = store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", std::string(111, 'd'));
    ASSERT_FALSE(too_large) << "40 + 111 bytes pass the 150 of the user";
    EXPECT_TRUE(fs::exists(folder / "knowledge" / second->id)) << "a refused replacement keeps the document it would replace";
    ASSERT_TRUE(store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", std::string(110, 'd')));
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders.md", "Orders renamed.md"}));
}

}  // namespace halvex::test
