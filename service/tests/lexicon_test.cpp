// The word knowledge read from the installed WordNet files, and what happens without them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "agent/understanding/lexicon.h"

namespace halvex::test {

namespace {

bool holds(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Joins the words for failure messages, for example "[go, sell]", and gives "[]" for an empty
// list.
std::string listed(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& word : list) text += (text.empty() ? "" : ", ") + word;
    return "[" + text + "]";
}

// Shares one opened lexicon among the tests, so the installed files are read once for the whole
// suite.
class LexiconTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto opened = Lexicon::open(installed_lexicon_folder());
        // Checked before the result is dereferenced: on a failure the function returns here with
        // the file error, and the shared pointer stays null.
        ASSERT_TRUE(opened) << opened.error().message;
        s_lexicon = *opened;
    }
    // Points to a const lexicon because the tests share it: none of them can change what the next
    // one sees.
    static inline std::shared_ptr<const Lexicon> s_lexicon;
};

// The expected word must be among the results, which may hold others too, so the cases do not
// depend on the full content or order of a WordNet entry.
struct WordCase {
    std::string word;
    std::string expected;
};

}  // namespace

TEST_F(LexiconTest, FindsTheBaseFormsOfInflectedWords) {
    const std::vector<WordCase> cases = {
        {"went", "go"},   {"sold", "sell"},   {"hired", "hire"},  {"spent", "spend"},    {"oldest", "old"},
        {"paid", "pay"},  {"shipped", "ship"}, {"sales", "sale"}, {"categories", "category"}, {"cheapest", "cheap"},
        {"biggest", "big"}, {"ordered", "order"}, {"employees", "employee"},
    };
    // The cases mix irregular forms such as "went", which no ending rule can resolve, with regular
    // ones such as "categories" and doubled consonants such as "biggest".
    for (const WordCase& c : cases) EXPECT_TRUE(holds(s_lexicon->base_forms(c.word), c.expected)) << c.word << " -> " << listed(s_lexicon->base_forms(c.word));
    // An unknown word gives an empty list; it is not handed back as its own base form.
    EXPECT_TRUE(s_lexicon->base_forms("qzxv").empty());
    // "-es" follows a hissing sound or an "o" only: "employes" is a misspelling, no form of "employ"
    EXPECT_TRUE(holds(s_lexicon->base_forms("fixes"), "fix")) << listed(s_lexicon->base_forms("fixes"));
    // Limited to verbs because "employ" is one: a rule that simply cut "-es" from any word would
    // find it here.
    EXPECT_TRUE(s_lexicon->base_forms("employes", PartOfSpeech::verb).empty()) << listed(s_lexicon->base_forms("employes", PartOfSpeech::verb));
    // The same word gives "go" when no part of speech is named, so the empty list comes from the
    // restriction to nouns.
    EXPECT_EQ(s_lexicon->base_forms("went", PartOfSpeech::noun), std::vector<std::string>{});
}

TEST_F(LexiconTest, RelatesWordsOfTheSameRootInBothDirections) {
    const std::vector<WordCase> cases = {
        {"sell", "seller"}, {"sell", "selling"}, {"sale", "sell"}, {"pay", "payment"}, {"payment", "pay"},
        {"employ", "employee"}, {"employee", "employ"}, {"spend", "spending"},
        // an adjective and the noun it pertains to
        {"german", "germany"}, {"financial", "finance"},
    };
    for (const WordCase& c : cases)
        EXPECT_TRUE(holds(s_lexicon->derived_forms(c.word), c.expected)) << c.word << " -> " << listed(s_lexicon->derived_forms(c.word));
    // A word is not listed among its own derived forms.
    EXPECT_FALSE(holds(s_lexicon->derived_forms("sell"), "sell"));
}

TEST_F(LexiconTest, NamesWhatAnAdjectiveDescribes) {
    const std::vector<WordCase> cases = {
        {"old", "age"},       {"young", "age"},     {"expensive", "price"}, {"expensive", "cost"}, {"cheap", "price"},
        {"long", "length"},   {"long", "duration"}, {"short", "duration"},  {"big", "size"},       {"small", "size"},
    };
    // One adjective can describe several things: "expensive" must lead to both price and cost,
    // "long" to both length and duration.
    for (const WordCase& c : cases)
        EXPECT_TRUE(holds(s_lexicon->attributes(c.word), c.expected)) << c.word << " -> " << listed(s_lexicon->attributes(c.word));
    // A noun describes no attribute, and the answer is an empty list, not an error.
    EXPECT_TRUE(s_lexicon->attributes("customer").empty());
}

// The number is an upper limit on the steps from a word up to its more general kinds. Employee
// reaches worker within 1 step and person within 3, but nothing within 0. Trip reaches change
// within 24 steps and not within 3, so a small limit keeps out remote relations. Customer is no
// vehicle even at 24, where the limit is not what stops it.
TEST_F(LexiconTest, TellsKindsWithinAGivenNumberOfGenerations) {
    struct KindCase {
        std::string noun, ancestor;
        int generations;
        bool kind;
    };
    const std::vector<KindCase> cases = {
        {"employee", "worker", 1, true},   {"employee", "person", 3, true}, {"trip", "change", 24, true},
        {"trip", "change", 3, false},      {"employee", "person", 0, false}, {"customer", "vehicle", 24, false},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(s_lexicon->is_kind_of(c.noun, c.ancestor, c.generations), c.kind) << c.noun << " / " << c.ancestor << " within " << c.generations;
}

TEST_F(LexiconTest, FindsSynonymsAmongTheCommonSenses) {
    // Holds an abbreviation and a plural as well: "kg" and "sales" are looked up as they are
    // typed.
    const std::vector<WordCase> cases = {{"client", "customer"}, {"customer", "client"}, {"sales", "revenue"}, {"cost", "price"}, {"kg", "kilogram"}};
    for (const WordCase& c : cases)
        EXPECT_TRUE(holds(s_lexicon->synonyms(c.word), c.expected)) << c.word << " -> " << listed(s_lexicon->synonyms(c.word));
    // A rare sense stays out: revenue is tax income only in its second sense.
    EXPECT_FALSE(holds(s_lexicon->synonyms("revenue"), "taxation"));
}

TEST_F(LexiconTest, KnowsUnitsAndWhatTheyMeasure) {
    const std::vector<WordCase> cases = {{"hour", "time"}, {"day", "time"}, {"minute", "time"}, {"cm", "linear"}, {"kg", "weight"}, {"euro", "monetary"}};
    for (const WordCase& c : cases)
        EXPECT_TRUE(holds(s_lexicon->unit_kinds(c.word), c.expected)) << c.word << " -> " << listed(s_lexicon->unit_kinds(c.word));
    // Words for what is measured, such as "length" and "price", must not pass as units, though
    // they are close in meaning to "cm" and "euro".
    for (const char* word : {"order", "customer", "length", "status", "price"}) EXPECT_FALSE(s_lexicon->is_unit(word)) << word;
}

TEST_F(LexiconTest, HoldsOnlyItsIndexInMemory) {
    // The data files alone are over 20 MB; the index and exception lists are under 12 MB.
    EXPECT_GT(s_lexicon->memory_bytes(), 1u << 20);
    // The limits are 1,048,576 and 12,582,912 bytes. The lower one catches a count that leaves the
    // index out, the upper one catches data files being loaded into memory.
    EXPECT_LT(s_lexicon->memory_bytes(), 12u << 20);
}

TEST(LexiconFilesTest, AMissingOrDamagedFolderIsAnErrorNamingTheFile) {
    auto missing = Lexicon::open("/nonexistent/wordnet");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("/nonexistent/wordnet/index.noun"), std::string::npos) << missing.error().message;

    // An index that is present but empty, and the rest missing.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("halvex-lexicon-" + std::to_string(::getpid()));
    // The process id in the name keeps two test runs at the same time out of each other's folder.
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is written and closed before the lexicon opens it.
    // Lines that start with spaces are the licence header of a WordNet file and hold no words.
    std::ofstream(folder / "index.noun") << "  licence text only\n";
    auto empty = Lexicon::open(folder.string());
    ASSERT_FALSE(empty);
    // The index without words is what gets reported, although the other files are missing too.
    EXPECT_NE(empty.error().message.find("holds no words"), std::string::npos) << empty.error().message;
    std::filesystem::remove_all(folder);
}

TEST(LexiconFilesTest, ALineLongerThanTheReadBufferIsReadWhole) {
    // A small database of one noun whose data line is longer than a first read.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("halvex-lexicon-long-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string header = "  licence\n";  // 10 bytes, so the synset starts at byte 10
    // The line starts with its own byte offset, 10, which is the length of the header before it.
    // It lists two words, widget and gadget, and no pointers to other entries. The 5,000 letters
    // of the gloss are what make it long.
    std::string data_line = "00000010 00 n 02 widget 0 gadget 0 000 | " + std::string(5000, 'x') + "\n";
    std::ofstream(folder / "data.noun") << header << data_line;
    // Both words point to byte 10, the same entry, and that makes them synonyms. They stand in
    // alphabetical order, as in a WordNet index.
    std::ofstream(folder / "index.noun") << header << "gadget n 1 0 1 1 00000010\nwidget n 1 0 1 1 00000010\n";
    for (const char* name : {"verb", "adj", "adv"}) {
        // An index without words is refused, so the other parts of speech get a filler word that
        // no check looks up.
        std::ofstream(folder / (std::string("index.") + name)) << "zz " << name << " 1 0 1 0 00000000\n";
        std::ofstream(folder / (std::string("data.") + name)) << header;
    }
    // Creates empty exception lists, which are accepted. There is none for adverbs, and the folder
    // still opens.
    for (const char* name : {"noun", "verb", "adj"}) std::ofstream(folder / (std::string(name) + ".exc")) << "";
    auto opened = Lexicon::open(folder.string());
    ASSERT_TRUE(opened) << opened.error().message;
    // Exactly one word: the entry is read whole, and the word asked about is left out of its own
    // synonyms.
    EXPECT_EQ((*opened)->synonyms("widget"), std::vector<std::string>{"gadget"});
    // With empty exception lists, "widgets" can be resolved by the ending rule alone.
    EXPECT_EQ((*opened)->base_forms("widgets"), std::vector<std::string>{"widget"});
    std::filesystem::remove_all(folder);
}

}  // namespace halvex::test
