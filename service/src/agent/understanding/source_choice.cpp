#include "agent/understanding/source_choice.h"

#include <algorithm>
#include <map>

#include "agent/understanding/column_vocabulary.h"
#include "core/figure_format.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/row_noun.h"

namespace halvex {

namespace {

const DatasetSource* source_named(const OrganisationRecords& records, const std::string& name) {
    for (const DatasetSource& source : records.sources)
        if (source.name == name && !source.rows.empty()) return &source;
    return nullptr;
}

std::string switch_note(const DatasetSource& chosen, const std::string& conversation_dataset) {
    if (conversation_dataset.empty() || chosen.name == conversation_dataset) return "";
    return "From " + markdown_text(chosen.name) + ", not " + markdown_text(conversation_dataset) + " (this conversation's dataset).";
}

SourceReading answered_by(ParsedQuestion parsed, const std::string& conversation_dataset) {
    SourceReading reading;
    reading.lead = parsed.query ? switch_note(*parsed.source, conversation_dataset) : "";
    reading.parsed = std::move(parsed);
    return reading;
}

}  // namespace

std::string question_naming(const std::string& question, const std::string& dataset) {
    std::string text = question;
    while (!text.empty() && (text.back() == '?' || text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text + " in " + dataset;
}

bool question_names_source(const QuestionText& text, const DatasetSource& source) {
    std::vector<std::string> words = name_words(readable_column(source.name));
    if (!words.empty() && text.find(words)) return true;
    std::string noun = row_noun(source);
    return noun != "record" && text.find({noun}).has_value();
}

SourceReading read_against_sources(const std::string& question, const OrganisationRecords& records, std::int64_t now_ms,
                                   const std::optional<AnalystQuery>& previous, const std::string& conversation_dataset) {
    QuestionText text(question);
    if (previous && reads_as_follow_up(text))
        if (const DatasetSource* base = source_named(records, previous->dataset))
            return answered_by(parse_question_about(question, *base, now_ms, previous), conversation_dataset);

    std::vector<const DatasetSource*> candidates, named;
    for (const DatasetSource& source : records.sources) {
        if (source.rows.empty()) continue;
        candidates.push_back(&source);
        if (question_names_source(text, source)) named.push_back(&source);
    }
    if (candidates.empty()) return {};
    if (named.size() == 1) return answered_by(parse_question_about(question, *named.front(), now_ms, std::nullopt), conversation_dataset);
    if (!named.empty()) candidates = named;

    const DatasetSource* current = source_named(records, conversation_dataset);
    std::optional<ParsedQuestion> on_current;
    if (current && std::find(candidates.begin(), candidates.end(), current) != candidates.end()) {
        on_current = parse_question_about(question, *current, now_ms, std::nullopt);
        if (on_current->query) return answered_by(std::move(*on_current), conversation_dataset);
    }

    // The others, best fitting first; the first level of fit at which a dataset reads the question wins.
    std::map<int, std::vector<const DatasetSource*>, std::greater<>> by_fit;
    for (const DatasetSource* source : candidates)
        if (source != current) by_fit[source_fit(*source, text)].push_back(source);
    for (const auto& [fit, sources] : by_fit) {
        if (fit == 0) break;
        std::vector<ParsedQuestion> readings;
        for (const DatasetSource* source : sources) {
            ParsedQuestion parsed = parse_question_about(question, *source, now_ms, std::nullopt);
            if (parsed.query) readings.push_back(std::move(parsed));
        }
        if (readings.size() == 1) return answered_by(std::move(readings.front()), conversation_dataset);
        if (readings.size() > 1) {
            Clarification which;
            which.question = "Several datasets can answer that. Which one do you mean?";
            for (const ParsedQuestion& parsed : readings) which.options.push_back(question_naming(question, parsed.source->name));
            SourceReading reading;
            reading.parsed = std::move(readings.front());
            reading.parsed.query.reset();
            reading.which = which;
            return reading;
        }
    }
    // Nothing reads the question: say why against the conversation's dataset, else the best fitting one.
    if (on_current) return answered_by(std::move(*on_current), conversation_dataset);
    const DatasetSource* best = choose_source(records, text);
    return answered_by(parse_question_about(question, *best, now_ms, std::nullopt), conversation_dataset);
}

}  // namespace halvex
