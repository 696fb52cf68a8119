/*
 * Splits a question joined by "and" into two parts and answers both from one dataset as a single
 * answer. The splitter tries a pair of superlatives first, then each " and " from left to right
 * until one is followed by a fitting word. When answering, the first part settles the source, and
 * the second is parsed against that same source. The flags set while splitting then decide what
 * the two queries share: a period named at the end, or the groups the first part ranked. Both
 * steps give nullopt when two usable parts cannot be made.
 */
#include "agent/understanding/compound_questions.h"

#include <set>

#include "agent/answers/query_answer.h"
#include "agent/execution/query_executor.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/question_words.h"
#include "agent/understanding/source_choice.h"
#include "agent/understanding/superlative_words.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

const std::set<std::string> question_leads = {"what", "what's", "whats", "how", "which", "who", "when", "where"};
const std::set<std::string> pointing_back = {"their", "its", "it", "they", "them", "those", "these", "his", "her"};
const std::set<std::string> measure_leads = {"total", "average", "avg", "mean", "median", "number", "count", "sum", "share"};

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == '?' || text.back() == '.')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.erase(0, 1);
    return text;
}

// "the cheapest and the most expensive items in Milan": two superlatives joined by "and" before the
// words they share, each part the whole question with one of them.
std::optional<CompoundParts> superlative_pair(const std::string& question) {
    std::shared_ptr<const Lexicon> lexicon = installed_lexicon();
    if (!lexicon) return std::nullopt;
    QuestionText text(question);
    for (std::size_t joint = 1; joint + 1 < text.size(); ++joint) {
        if (text.word(joint) != "and") continue;
        std::optional<Superlative> first;
        // Looks one word back from "and", then two. A superlative counts only when its length
        // equals that distance, so that it ends right at the joint.
        for (std::size_t back = 1; back <= 2 && back <= joint && !first; ++back)
            if (auto found = superlative_at(text, joint - back, *lexicon); found && found->length == back) first = found;
        std::size_t second_at = joint + 1 + (text.word(joint + 1) == "the" ? 1 : 0);
        auto second = superlative_at(text, second_at, *lexicon);
        // At least one word must follow the second superlative, since the shared noun stands
        // there.
        if (!first || !second || second_at + second->length >= text.size()) continue;
        std::size_t first_at = joint - first->length, end = second_at + second->length;
        auto spelt = [&text](std::size_t from, std::size_t length) {
            std::string words;
            for (std::size_t i = from; i < from + length; ++i) words += (words.empty() ? "" : " ") + text.tokens[i].raw;
            return words;
        };
        // Everything from the first superlative to the end of the second gives way to just one of
        // them. In "the cheapest and the most expensive items", with lengths 1 and 2, words 1 to 5
        // are replaced, giving "the cheapest items" and "the most expensive items"; the leading
        // "the" stays in both.
        CompoundParts parts{trimmed(text.rewritten(first_at, end - first_at, spelt(first_at, first->length))),
                            trimmed(text.rewritten(first_at, end - first_at, spelt(second_at, second->length))), false, false, true};
        return parts;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CompoundParts> compound_parts(const std::string& question) {
    if (auto pair = superlative_pair(question)) return pair;
    std::string lower = lower_case(question);
    // Positions found in the lower-case copy also cut the original question below, so lower_case
    // has to keep the length in bytes. The 5 is the length of " and ".
    for (std::size_t at = lower.find(" and "); at != std::string::npos; at = lower.find(" and ", at + 1)) {
        std::vector<std::string> after;
        for (const QuestionToken& token : QuestionText(lower.substr(at + 5)).tokens) after.push_back(token.raw);
        if (after.empty()) continue;
        const std::string& next = after.front();
        bool measure = measure_leads.count(next) > 0;
        // An "and" inside a plain list, as in "Marketing and Sales", fails this test and the
        // search moves on to the next one.
        if (!question_leads.count(next) && !pointing_back.count(next) && !measure) continue;
        CompoundParts parts{trimmed(question.substr(0, at)), trimmed(question.substr(at + 5)), false, measure};
        // The pronoun may stand anywhere in the second part, not just directly after "and".
        for (const std::string& word : after)
            if (pointing_back.count(word)) parts.refers_back = true;
        if (parts.first.empty() || parts.second.empty()) continue;
        return parts;
    }
    return std::nullopt;
}

std::optional<AnalystAnswer> answer_compound(const CompoundParts& parts, const OrganisationRecords& records, std::int64_t now_ms,
                                             const std::optional<AnalystQuery>& previous, const std::string& conversation_dataset) {
    SourceReading first = read_against_sources(parts.first, records, now_ms, previous, conversation_dataset);
    if (!first.parsed.query || first.which) return std::nullopt;
    const DatasetSource& source = *first.parsed.source;
    AnalystQuery one = *first.parsed.query;
    // The first query is passed as the previous one, so the second part is read as a follow-up to
    // it. Parts that stand alone get none, which keeps the first superlative's query out of the
    // second reading.
    ParsedQuestion second = parse_question_about(parts.second, source, now_ms, parts.stands_alone ? std::nullopt : std::optional<AnalystQuery>(one));
    if (!second.query) return std::nullopt;
    AnalystQuery two = *second.query;
    DatasetTable table(source);
    // "total sessions and total signups in May": the period named at the end holds for both parts.
    if (parts.shares_tail && !one.period && two.period) {
        // The date column moves along with the period, so both parts test the same dates.
        one.period = two.period;
        one.date_column = two.date_column;
    }
    // "top 5 customers and their average order": the second figure of the first part's groups.
    if (parts.refers_back && one.group_column && one.limit > 0 && two.group_column == one.group_column) {
        // This needs both parts grouped by the same column and a limit on the first, as only a
        // limit picks out some of the groups. The first query is run here just to learn their
        // labels.
        QueryFilter those{*one.group_column, FilterOp::one_of, {}, {}};
        for (const GroupFigure& group : QueryExecutor(table, one).groups())
            if (!group.label.empty()) those.values.push_back(group.label);
        if (those.values.empty()) return std::nullopt;
        two.filters.push_back(those);
        // The filter already selects the groups, so a limit carried by the second query is
        // cleared.
        two.limit = 0;
    }
    AnalystAnswer a = answer_query(one, source, table, first.lead), b = answer_query(two, source, table);
    AnalystAnswer answer;
    answer.markdown = "**1.** " + a.markdown + "\n\n**2.** " + b.markdown;
    // The response starts as a copy of the first part's, so fields not set below keep the first
    // part's values, and its components come before those of the second.
    answer.rich_response = a.rich_response;
    answer.rich_response["title"] = a.rich_response["title"].get<std::string>() + " and " + b.rich_response["title"].get<std::string>();
    for (const auto& component : b.rich_response["components"]) answer.rich_response["components"].push_back(component);
    answer.rich_response["parts"] = {a.query, b.query};
    answer.rich_response["query"] = b.query;  // follow-ups build on the last part
    answer.query = b.query;
    answer.findings = a.findings;
    answer.findings.insert(answer.findings.end(), b.findings.begin(), b.findings.end());
    answer.source_names = {source.name};
    answer.dataset = source.name;
    return answer;
}

}  // namespace halvex
