#include "agent/understanding/compound_questions.h"

#include <set>

#include "agent/answers/query_answer.h"
#include "agent/execution/query_executor.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/question_words.h"
#include "agent/understanding/source_choice.h"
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

}  // namespace

std::optional<CompoundParts> compound_parts(const std::string& question) {
    std::string lower = lower_case(question);
    for (std::size_t at = lower.find(" and "); at != std::string::npos; at = lower.find(" and ", at + 1)) {
        std::vector<std::string> after;
        for (const QuestionToken& token : QuestionText(lower.substr(at + 5)).tokens) after.push_back(token.raw);
        if (after.empty()) continue;
        const std::string& next = after.front();
        bool measure = measure_leads.count(next) > 0;
        if (!question_leads.count(next) && !pointing_back.count(next) && !measure) continue;
        CompoundParts parts{trimmed(question.substr(0, at)), trimmed(question.substr(at + 5)), false, measure};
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
    ParsedQuestion second = parse_question_about(parts.second, source, now_ms, one);
    if (!second.query) return std::nullopt;
    AnalystQuery two = *second.query;
    DatasetTable table(source);
    // "total sessions and total signups in May": the period named at the end holds for both parts.
    if (parts.shares_tail && !one.period && two.period) {
        one.period = two.period;
        one.date_column = two.date_column;
    }
    // "top 5 customers and their average order": the second figure of the first part's groups.
    if (parts.refers_back && one.group_column && one.limit > 0 && two.group_column == one.group_column) {
        QueryFilter those{*one.group_column, FilterOp::one_of, {}, {}};
        for (const GroupFigure& group : QueryExecutor(table, one).groups())
            if (!group.label.empty()) those.values.push_back(group.label);
        if (those.values.empty()) return std::nullopt;
        two.filters.push_back(those);
        two.limit = 0;
    }
    AnalystAnswer a = answer_query(one, source, table, first.lead), b = answer_query(two, source, table);
    AnalystAnswer answer;
    answer.markdown = "**1.** " + a.markdown + "\n\n**2.** " + b.markdown;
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
