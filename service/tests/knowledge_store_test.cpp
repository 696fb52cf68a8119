/*
 * Tests KnowledgeStore directly against a migrated database, without going through HTTP. The first
 * fixture gives the store small limits, so that add and replace reach them within a few calls; the
 * second keeps the default limits and checks what search finds, in which order and for whom. A
 * document lives both as a database row and as a file named by its id in the knowledge folder, and
 * the search index has to follow each change. The tests check these after replacing, refusing and
 * removing.
 */
#include <filesystem>

#include "knowledge/knowledge_store.h"
#include "support/migrated_database_test.h"

namespace halvex::test {

namespace fs = std::filesystem;

// The store itself, with small limits, so that replacing a document can be checked against them.
class KnowledgeStoreTest : public MigratedDatabaseTest {
protected:
    // Names come in the store's listing order, and two documents of the same name appear twice,
    // which the replacement test depends on.
    std::vector<std::string> names(const std::string& user = "u1", const std::string& dataset = "d1") {
        std::vector<std::string> listed;
        for (const KnowledgeDocument& document : store.list(user, dataset, 100)) listed.push_back(document.name);
        return listed;
    }

    // The tests run into the 150 bytes a user may hold and the maximum of two documents. The store
    // is built from the base class's database and folder, which exist before this member is
    // initialised.
    KnowledgeStore store{database, folder / "knowledge", KnowledgeLimits{120, 150, 2}};
};

TEST_F(KnowledgeStoreTest, ReplacingUnderASourceKeyKeepsOneDocumentPerSource) {
    // Together with the next version this would make 80 + 100 = 180 bytes, over the 150, so the
    // second call succeeds only if the old 80 are taken out of the sum first.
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
    // The source key, not the name, decides what is replaced: the plain upload has no key and
    // stays beside the keyed document.
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders renamed.md", "Orders renamed.md"}));
    EXPECT_EQ(names("u2", "d2"), (std::vector<std::string>{"Orders.md"}));

    // Full: a new source is refused and nothing changes; the existing one can still be replaced.
    auto refused = store.replace("u1", "d1", "items", "Items.md", "text/markdown", "x");
    ASSERT_FALSE(refused);
    // The bytes would fit, 100 + 40 + 1 = 141, so this refusal comes from the document count: u1
    // already holds two.
    EXPECT_EQ(refused.error().status, 413);
    EXPECT_EQ(names().size(), 2u);
    auto too_large = store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", std::string(111, 'd'));
    ASSERT_FALSE(too_large) << "40 + 111 bytes pass the 150 of the user";
    // The limits must be checked before the old file is deleted; the other way round, a refused
    // call would lose the document.
    EXPECT_TRUE(fs::exists(folder / "knowledge" / second->id)) << "a refused replacement keeps the document it would replace";
    // 40 + 110 is exactly 150, so the limit itself is still allowed, where 111 was one byte over.
    ASSERT_TRUE(store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", std::string(110, 'd')));
    // The listing is newest first, and a replacement counts as new: Orders.md moves ahead of the
    // plain upload that was added after its predecessor.
    EXPECT_EQ(names(), (std::vector<std::string>{"Orders.md", "Orders renamed.md"}));
}

// Searching through the full-text index, with room for a few documents.
class KnowledgeSearchTest : public MigratedDatabaseTest {
protected:
    void add(const std::string& user, const std::string& name, const std::string& text) {
        auto added = store.add(user, "d1", name, "text/markdown", text);
        ASSERT_TRUE(added) << added.error().message;
    }

    // Returns names in the order search ranks them, so the expected vectors check ranking as well
    // as matching. min_terms is how many different terms a document must contain.
    std::vector<std::string> found(const std::vector<std::string>& terms, std::size_t min_terms = 1, const std::string& user = "u1") {
        std::vector<std::string> names;
        for (const KnowledgeMatch& match : store.search(user, terms, min_terms, 10)) names.push_back(match.name);
        return names;
    }

    KnowledgeStore store{database, folder / "knowledge"};
};

TEST_F(KnowledgeSearchTest, FindsTheCallersDocumentsByTheirTextInAnyWordFormBestFirst) {
    add("u1", "Returns policy.md", "# Returns\n\nRefunds are paid within 30 days of delivery for unused goods.");
    add("u1", "Holidays.md", "The office near the harbour closes for two weeks in August. Deliveries resume in September.");
    add("u1", "Refunds.pdf", "refund delivery");  // stored, but not a text type: never searched
    add("u2", "Other refunds.md", "Refunds for delivery problems are paid at once.");

    // Holidays.md contains a form of "delivery" but none of "refund", so it ranks second when one
    // term is enough and drops out when two are required.
    struct Case {
        std::vector<std::string> terms;
        std::size_t min_terms;
        std::vector<std::string> names;
    } cases[] = {
        {{"refund", "delivery"}, 1, {"Returns policy.md", "Holidays.md"}},  // two terms, then one; "refunds" and "deliveries" count
        {{"refund", "delivery"}, 2, {"Returns policy.md"}},
        {{"AUGUST"}, 1, {"Holidays.md"}},
        {{"holidays"}, 1, {"Holidays.md"}},  // the name is searchable too
        {{"unused", "goods", "refund"}, 3, {"Returns policy.md"}},
        {{"invoice"}, 1, {}},
        {{"refund", "refund", "refund"}, 2, {}},  // a term asked twice counts once
        {{}, 1, {}},
    };
    for (const Case& c : cases) {
        std::string asked;
        for (const auto& term : c.terms) asked += term + " ";
        EXPECT_EQ(found(c.terms, c.min_terms), c.names) << asked << "at least " << c.min_terms;
    }
    EXPECT_EQ(found({"refund"}, 1, "u2"), (std::vector<std::string>{"Other refunds.md"}));
    // A user without documents gets an empty result, not those of others.
    EXPECT_EQ(found({"refund"}, 1, "u3"), (std::vector<std::string>{}));
}

TEST_F(KnowledgeSearchTest, QuerySyntaxInATermIsOnlyEverMatchedAsPlainWords) {
    // "refund" and "august" are in different documents on purpose. If OR worked as an operator,
    // "refund OR august" would find both; as plain words it finds neither, since no document holds
    // them all.
    add("u1", "Returns policy.md", "Refunds are paid within 30 days of delivery.");
    add("u1", "Holidays.md", "The office near the harbour closes in August.");
    struct Case {
        std::string term;
        std::vector<std::string> names;
    } cases[] = {
        {"\"", {}},
        {"\"\"\"", {}},
        {"NEAR(", {"Holidays.md"}},
        {"NEAR(refund august, 50)", {}},
        {"*", {}},
        {"refund*", {"Returns policy.md"}},
        {"^refund", {"Returns policy.md"}},
        {"\"refund\"", {"Returns policy.md"}},
        {"refund\" OR \"august", {}},
        {"content:refund", {}},
        {"{content}: refund", {}},
        {"NOT", {}},
        {"OR", {}},
        {"refund OR august", {}},
        {"(refund", {"Returns policy.md"}},
        {"harbour)", {"Holidays.md"}},
        {"\xF0\x9F\x92\xB8 refund", {"Returns policy.md"}},  // a symbol is no word
        {std::string(10000, 'x'), {}},
    };
    // Each string goes in as one term, whatever spaces or symbols it has. Unbalanced quotes and
    // brackets must give a result rather than a query error.
    for (const Case& c : cases) EXPECT_EQ(found({c.term}), c.names) << c.term;
}

TEST_F(KnowledgeSearchTest, TheIndexFollowsReplacedAndRemovedDocuments) {
    auto first = store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", "Backorders of lanterns");
    ASSERT_TRUE(first);
    EXPECT_EQ(found({"lanterns"}), (std::vector<std::string>{"Orders.md"}));
    ASSERT_TRUE(store.replace("u1", "d1", "orders", "Orders.md", "text/markdown", "Backorders of kayaks"));
    // The old text has to leave the index with the replaced version, or a search would still lead
    // to a document that no longer says this.
    EXPECT_EQ(found({"lanterns"}), (std::vector<std::string>{}));
    EXPECT_EQ(found({"kayaks"}), (std::vector<std::string>{"Orders.md"}));

    // The id is taken from the list, which also proves that the replacement left a single
    // document.
    auto listed = store.list("u1", "d1", 10);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(store.remove("u1", "d1", listed[0].id));
    EXPECT_EQ(found({"kayaks"}), (std::vector<std::string>{}));
    // "Backorders" stood in both versions, so an empty result shows that neither left anything in
    // the index.
    EXPECT_EQ(found({"backorders"}), (std::vector<std::string>{}));
}

}  // namespace halvex::test
