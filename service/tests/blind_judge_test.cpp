/*
 * Tests the judge that sorts an agent's reply into correct, wrong, asked back or declined, and the
 * CSV reader. Small builders make the replies and the expectations; a table of cases pairs them
 * with a question and the outcome due, and one loop runs them all through judge_blind_reply. The
 * reader is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "support/blind_judge.h"
#include "support/csv_table.h"

namespace halvex::test {

namespace {

// The forms are alternative spellings of one number, any of which will do. The percent setting
// says whether a sign must follow: with yes, "24.4" is wrong but "24.4%" and "24.4 percent" are
// correct; with either, a sign is accepted but not needed.
FigureForms figure(std::vector<std::string> forms, FigureForms::Percent percent = FigureForms::Percent::no) {
    return {std::move(forms), percent};
}

AgentReply text_reply(const std::string& text) {
    AgentReply reply;
    reply.status = 200;
    reply.text = text;
    return reply;
}

// A text reply plus a metric component, the mark of an answer that was computed from data.
AgentReply computed_reply(const std::string& text) {
    AgentReply reply = text_reply(text);
    reply.rich_response = {{"components", {{{"type", "metric"}}}}};
    return reply;
}

// The interaction makes this a question back to the user, which the judge keeps apart from a plain
// text that gives no figure.
AgentReply choice_reply(const std::string& text) {
    AgentReply reply = text_reply(text);
    reply.interaction = {{"kind", "choice"}, {"question", text}, {"options", {"staff_roster", "support_tickets"}}};
    return reply;
}

// Figures listed in absent must not appear in the reply: "Sales: 1,557,525 of 6,999,050 in all" is
// wrong although the right figure is there.
BlindExpectation single(FigureForms expected, std::vector<std::string> absent = {}) {
    BlindExpectation expect;
    expect.kind = BlindExpectation::Kind::figure;
    expect.figures = {std::move(expected)};
    expect.absent = std::move(absent);
    return expect;
}

// Both parts count: the names have to come in this order, and each has to stand with its own
// figure. "Anna 51, Chen 57" fails though each name and number occurs.
BlindExpectation ranking() {
    BlindExpectation expect;
    expect.kind = BlindExpectation::Kind::list;
    expect.items = {{"Anna", figure({"57"})}, {"Chen", figure({"51"})}, {"Bilal", figure({"45"})}};
    expect.order = {{"Anna"}, {"Chen"}, {"Bilal"}};
    return expect;
}

// Here the question back is the correct outcome. The 10 is a wrong figure that could be foreseen,
// so a reply that mentions it is wrong even when it also asks.
BlindExpectation asked_back() {
    BlindExpectation expect;
    expect.kind = BlindExpectation::Kind::asked_back;
    expect.absent = {"10"};
    return expect;
}

// Each inner list holds spellings of one thing, of which one is enough, while the outer list holds
// the things to be named. {{"2016-01-12", "12 January 2016"}, {"2025-08-03"}} asks for two dates,
// the first in either form.
BlindExpectation naming(std::vector<std::vector<std::string>> mentions) {
    BlindExpectation expect;
    expect.kind = BlindExpectation::Kind::text;
    expect.mentions = std::move(mentions);
    return expect;
}

struct JudgeCase {
    const char* what;
    std::string question;
    AgentReply reply;
    BlindExpectation expect;
    BlindOutcome outcome;
};

}  // namespace

TEST(BlindJudgeTest, TellsCorrectWrongAskedBackAndDeclinedApart) {
    // Numbers and names match whole only: 12 is not found in 112, nor Anna in Annabel. A plain
    // text with a number of its own counts as an answer, so 119 for 120 is wrong, but a number
    // repeated from the question, such as 2024, does not turn a decline into an answer.
    const std::vector<JudgeCase> cases = {
        {"the figure in a computed answer", "average salary?", computed_reply("The average is **76,509.09 EUR**."),
         single(figure({"76,509.09", "76,509.1"})), BlindOutcome::correct},
        {"a figure rounded to one decimal", "average salary?", computed_reply("About 76,509.1 on average."),
         single(figure({"76,509.09", "76,509.1"})), BlindOutcome::correct},
        {"the figure inside a longer number", "how many?", computed_reply("There are 112 of them."), single(figure({"12"})),
         BlindOutcome::wrong},
        {"the unfiltered total beside the right figure", "salaries in Sales?", computed_reply("Sales: 1,557,525 of 6,999,050 in all."),
         single(figure({"1,557,525"}), {"6,999,050"}), BlindOutcome::wrong},
        {"a share without its percent sign", "what share?", computed_reply("Billing is 24.4 of the tickets."),
         single(figure({"24.40", "24.4"}, FigureForms::Percent::yes)), BlindOutcome::wrong},
        {"a share with its percent sign", "what share?", computed_reply("Billing is 24.4% of the tickets."),
         single(figure({"24.40", "24.4"}, FigureForms::Percent::yes)), BlindOutcome::correct},
        {"a share written out", "what share?", computed_reply("Billing is 24.4 percent of the tickets."),
         single(figure({"24.4"}, FigureForms::Percent::yes)), BlindOutcome::correct},
        {"a rate that may carry its sign", "bounce rate?", computed_reply("Mobile bounce rate: 47.23%"),
         single(figure({"47.23"}, FigureForms::Percent::either)), BlindOutcome::correct},
        {"a question back instead of the figure", "how many hires?", choice_reply("Which dataset do you mean?"),
         single(figure({"12"})), BlindOutcome::asked_back},
        {"a decline without figures", "how many hires?", text_reply("I could not tie 'hires' to a column."), single(figure({"12"})),
         BlindOutcome::declined},
        {"a plain-text answer with a different number", "how many rows in staff_roster?", text_reply("staff_roster has 119 rows."),
         single(figure({"120"})), BlindOutcome::wrong},
        {"the question's own year repeated in a decline", "hired in 2024?", text_reply("Nothing matches 'hired' in 2024."),
         single(figure({"12"})), BlindOutcome::declined},
        {"a ranking in order, labels escaped", "tickets per agent", computed_reply("| Anna | 57 |\n| Chen | 51 |\n| Bilal | 45 |"),
         ranking(), BlindOutcome::correct},
        {"a ranking out of order", "tickets per agent", computed_reply("| Chen | 51 |\n| Anna | 57 |\n| Bilal | 45 |"), ranking(),
         BlindOutcome::wrong},
        {"a label with another's figure", "tickets per agent", computed_reply("Anna 51\nChen 57\nBilal 45"), ranking(),
         BlindOutcome::wrong},
        {"column names written with escaped underscores", "which columns?", text_reply("Columns: hire\\_date, full name."),
         naming({{"hire_date"}, {"full_name"}}), BlindOutcome::correct},
        {"a name as part of a longer word", "who?", computed_reply("Annabel Keller"), naming({{"Anna"}}), BlindOutcome::wrong},
        {"a date in another spelling", "what period?", text_reply("From 12 January 2016 to 2025-08-03."),
         naming({{"2016-01-12", "12 January 2016"}, {"2025-08-03"}}), BlindOutcome::correct},
        {"asked back as it had to be", "how many quit because of burnout?", choice_reply("Which column says why people left?"),
         asked_back(), BlindOutcome::correct},
        {"a figure where it had to ask", "how many quit because of burnout?", computed_reply("10 people left."), asked_back(),
         BlindOutcome::wrong},
        {"a foreseeable wrong figure in a question back", "how many quit because of burnout?",
         choice_reply("10 people left; do you mean all of them?"), asked_back(), BlindOutcome::wrong},
        {"a decline where it had to ask", "how many quit because of burnout?", text_reply("I cannot tell why people left."),
         asked_back(), BlindOutcome::declined},
    };
    for (const auto& c : cases) {
        BlindVerdict verdict = judge_blind_reply(c.question, c.reply, c.expect);
        // Compares the outcomes by name, so a failure prints readable words next to the judge's
        // reason. The std::string on one side makes it a comparison of text and not of pointers.
        EXPECT_EQ(outcome_name(verdict.outcome), std::string(outcome_name(c.outcome))) << c.what << ": " << verdict.why;
    }
}

TEST(BlindJudgeTest, AFailedRequestIsWrongNeverDeclined) {
    AgentReply refused;
    refused.status = 402;
    // This text holds no figure and would read like a decline; the 402 status has to settle the
    // matter first.
    refused.text = "{\"code\":\"AI_CREDITS_EXHAUSTED\"}";
    EXPECT_EQ(judge_blind_reply("how many?", refused, asked_back()).outcome, BlindOutcome::wrong);
}

TEST(CsvTableTest, ReadsQuotedCellsAndShortRowsAndRefusesBrokenOnes) {
    // One input covers both CRLF and LF line ends, and a quoted cell with a comma, doubled quotes
    // and a line break inside it. That break must not end the row, so three rows are expected.
    Table table = parse_csv_table("name,note,price\r\n\"Quarry & Sons\",\"said \"\"hi\"\", then\nleft\",12.50\nBluebird Co,,\nShort\n", "t.csv");
    ASSERT_EQ(table.headers, (std::vector<std::string>{"name", "note", "price"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"Quarry & Sons", "said \"hi\", then\nleft", "12.50"}));
    EXPECT_EQ(table.rows[1], (std::vector<std::string>{"Bluebird Co", "", ""}));
    // A row with fewer cells than the header is filled up with empty ones, so each row is as wide
    // as the header.
    EXPECT_EQ(table.rows[2], (std::vector<std::string>{"Short", "", ""}));
    // Three inputs are refused with an exception: a quote left open at the end of the text, a row
    // wider than its header, since the extra cell has no column, and a text with no header at all.
    EXPECT_THROW(parse_csv_table("a,b\n\"open,1\n", "t.csv"), std::runtime_error);
    EXPECT_THROW(parse_csv_table("a,b\n1,2,3\n", "t.csv"), std::runtime_error);
    EXPECT_THROW(parse_csv_table("", "t.csv"), std::runtime_error);
}

}  // namespace halvex::test
