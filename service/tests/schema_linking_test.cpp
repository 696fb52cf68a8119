// Schema linking: which column a question's word names, and how directly, over columns named as
// people name them in files (units, compounds, camelCase, Title Case).

#include <gtest/gtest.h>

#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/lexicon.h"
#include "support/analyst_support.h"

namespace halvex::test {

namespace {

struct LinkCase {
    std::string question;
    std::string column;  // the only column named at the first word; empty when none is
    WordLink link = WordLink::exact;
    std::size_t length = 1;  // how many words the mention takes
};

DatasetSource people_and_parts() {
    return source_of("ledger",
                     {"employee_name", "hire_date", "age", "unit_price", "length_cm", "resolution_hours", "delivery_days",
                      "customerSegment", "Payment Method", "seller", "status", "total_sales"},
                     {{"Ann Lee", "2024-03-01", "41", "12.5", "30", "4.5", "3", "Retail", "Card", "Bo", "Lost", "120"},
                      {"Bo Chen", "2023-07-15", "29", "8", "45", "1", "6", "Wholesale", "Cash", "Ann", "Won", "80"}});
}

}  // namespace

TEST(SchemaLinkingTest, LinksAQuestionWordToTheColumnItMeansMostDirectly) {
    auto lexicon = installed_lexicon();
    ASSERT_TRUE(lexicon) << "WordNet is not installed in " << installed_lexicon_folder();
    DatasetSource source = people_and_parts();
    ColumnVocabulary vocabulary(source, lexicon);
    const std::vector<LinkCase> cases = {
        {"age", "age", WordLink::exact},
        {"length over 20 cm", "length_cm", WordLink::exact},
        {"cm", "length_cm", WordLink::exact},
        {"length in cm", "length_cm", WordLink::exact, 3},
        {"resolution time in hours", "resolution_hours", WordLink::exact, 4},
        {"time", "", WordLink::exact},  // two columns measure time: asked, not guessed
        {"time in days", "delivery_days", WordLink::attribute, 3},  // the unit says which
        {"delivery time", "delivery_days", WordLink::exact, 2},
        {"customer segment", "customerSegment", WordLink::exact, 2},
        {"payment method", "Payment Method", WordLink::exact, 2},
        {"hired in 2024", "hire_date", WordLink::base_form},
        {"oldest", "age", WordLink::attribute},
        {"youngest", "age", WordLink::attribute},
        {"longest", "length_cm", WordLink::attribute},
        {"most expensive", "", WordLink::exact},  // "most" names nothing
        {"expensive", "unit_price", WordLink::attribute},
        {"cheapest", "unit_price", WordLink::attribute},
        {"paid by card", "Payment Method", WordLink::derivation},
        {"seller", "seller", WordLink::exact},
        {"sold by Ann", "", WordLink::exact},  // seller and total_sales alike: the value decides
        {"employees", "employee_name", WordLink::exact},
        {"employed", "employee_name", WordLink::derivation},
        {"revenue", "total_sales", WordLink::synonym},
        {"went to Paris", "", WordLink::exact},
        {"cost", "unit_price", WordLink::synonym},
        {"of", "", WordLink::exact},
        // a word saying what to compute names a column only by the column's own words
        {"total", "", WordLink::exact},
        {"average", "", WordLink::exact},
        // a unit names no column by a word made from it: hours are not the hourly rate
        {"hours", "resolution_hours", WordLink::exact},
    };
    for (const LinkCase& c : cases) {
        QuestionText text(c.question);
        auto found = vocabulary.columns_at(text, 0);
        if (c.column.empty()) {
            EXPECT_NE(found.size(), 1u) << c.question << " named " << (found.empty() ? "" : source.columns[found[0].column]);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.question;
        EXPECT_EQ(source.columns[found[0].column], c.column) << c.question;
        EXPECT_EQ(word_link_name(found[0].link), word_link_name(c.link)) << c.question;
        EXPECT_EQ(found[0].length, c.length) << c.question;
    }
}

TEST(SchemaLinkingTest, AColumnNamedExactlyOutranksOneNamedByMeaning) {
    DatasetSource source = source_of("jobs", {"cost", "price", "status"}, {{"10", "12", "Lost"}, {"20", "25", "Won"}});
    ColumnVocabulary vocabulary(source, installed_lexicon());
    QuestionText text("cost of won jobs");
    auto found = vocabulary.columns_at(text, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(source.columns[found[0].column], "cost");
    EXPECT_EQ(found[0].link, WordLink::exact);
}

TEST(SchemaLinkingTest, AUnitOrAnAdjectiveLinksThroughWhatItMeasures) {
    auto lexicon = installed_lexicon();
    ASSERT_TRUE(lexicon) << "WordNet is not installed in " << installed_lexicon_folder();
    DatasetSource source = source_of("campaigns", {"campaign", "Hourly Rate (EUR)", "spend eur", "Duration (min)"},
                                     {{"Spring", "95", "1200", "60"}, {"Summer", "110", "800", "45"}});
    ColumnVocabulary vocabulary(source, lexicon);
    const std::vector<LinkCase> cases = {
        {"hours", "", WordLink::exact},  // measured in minutes: read as a unit, not named by meaning
        {"hourly rate", "Hourly Rate (EUR)", WordLink::exact, 2},
        // "cheap" describes cost, and cost is what spending is
        {"cheapest", "spend eur", WordLink::attribute},
        {"spend", "spend eur", WordLink::exact},
    };
    for (const LinkCase& c : cases) {
        QuestionText text(c.question);
        auto found = vocabulary.columns_at(text, 0);
        if (c.column.empty()) {
            EXPECT_TRUE(found.empty()) << c.question << " named " << (found.empty() ? "" : source.columns[found[0].column]);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.question;
        EXPECT_EQ(source.columns[found[0].column], c.column) << c.question;
        EXPECT_EQ(word_link_name(found[0].link), word_link_name(c.link)) << c.question;
        EXPECT_EQ(found[0].length, c.length) << c.question;
    }
}

TEST(SchemaLinkingTest, WithoutALexiconColumnsAreNamedOnlyByTheirOwnWords) {
    DatasetSource source = people_and_parts();
    ColumnVocabulary vocabulary(source, nullptr);
    EXPECT_EQ(vocabulary.columns_at(QuestionText("age"), 0).size(), 1u);
    EXPECT_TRUE(vocabulary.columns_at(QuestionText("oldest"), 0).empty());
    EXPECT_TRUE(vocabulary.columns_at(QuestionText("hired"), 0).empty());
    // Without word knowledge a unit is not known as one: "cm" is then just the column's last word.
    EXPECT_EQ(vocabulary.columns_at(QuestionText("cm"), 0).size(), 1u);
}

}  // namespace halvex::test
