#include "agent/understanding/source_choice.h"

#include <algorithm>
#include <map>

#include "agent/understanding/column_vocabulary.h"
#include "agent/understanding/period_parser.h"
#include "core/figure_format.h"
#include "agent/understanding/question_text.h"
#include "agent/understanding/row_noun.h"
#include "agent/understanding/spelling.h"
#include "agent/understanding/unit_reader.h"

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

// How much of the question names something of the source: its records, a column (by its own words
// or by their meaning, "customers" for a client column as much as for a customer column) or a
// category value; a unit a column converts from names it less. Datasets that score alike fit the
// question equally.
int words_named(const DatasetSource& source, const QuestionText& question) {
    ColumnVocabulary vocabulary(source);
    QuestionText text = question;  // "billabel time" names the billable column once read as the data spells it
    respell(text, misspellings(text, vocabulary));
    int named = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto unit = unit_at(text, at);
        if (vocabulary.names_source(text.word(at)) || !vocabulary.columns_at(text, at).empty() || !vocabulary.values_at(text, at).empty())
            named += 2;
        else if (unit && !columns_measured_like(vocabulary, *unit).empty())
            ++named;  // "in hours" over a column in minutes
    }
    return named;
}

// "what's the change in percent?", "why?": read on its own the question names no measure, condition,
// grouping or period, so it can only be about the conversation's last query.
bool names_nothing_to_compute(const std::string& question, const DatasetSource& base, std::int64_t now_ms) {
    ParsedQuestion alone = parse_question_about(question, base, now_ms, std::nullopt);
    if (alone.names_a_measure || alone.clarification || (alone.query && !alone.query->filters.empty())) return false;
    QuestionText text(question);
    return find_periods(text, now_ms).empty();
}

// Several datasets read the question (or ask about it) equally well: which one is meant is asked back,
// each option the question naming one of them.
SourceReading which_dataset(const std::string& question, std::vector<ParsedQuestion> readings) {
    Clarification which;
    which.question = "Several datasets can answer that. Which one do you mean?";
    for (const ParsedQuestion& parsed : readings) which.options.push_back(question_naming(question, parsed.source->name));
    SourceReading reading;
    reading.parsed = std::move(readings.front());
    reading.parsed.query.reset();
    reading.parsed.clarification.reset();
    reading.which = which;
    return reading;
}

// The one reading among equally fitting datasets, a question back when several read the question
// (or ask about it, when `with_questions_back`), none when no dataset of them reads it.
std::optional<SourceReading> among_equals(const std::string& question, const std::vector<const DatasetSource*>& sources, std::int64_t now_ms,
                                          const std::string& conversation_dataset, bool with_questions_back) {
    std::vector<ParsedQuestion> readings;
    for (const DatasetSource* source : sources) {
        ParsedQuestion parsed = parse_question_about(question, *source, now_ms, std::nullopt);
        // A dataset that asks which of its columns a measure means ("what is the average?") could
        // answer as well as one that computes it.
        bool asks = parsed.clarification && (with_questions_back || parsed.names_a_measure);
        if (parsed.query || asks) readings.push_back(std::move(parsed));
    }
    if (readings.size() == 1) return answered_by(std::move(readings.front()), conversation_dataset);
    if (readings.size() > 1) return which_dataset(question, std::move(readings));
    return std::nullopt;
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
    const DatasetSource* base = previous ? source_named(records, previous->dataset) : nullptr;
    if (base && reads_as_follow_up(text)) return answered_by(parse_question_about(question, *base, now_ms, previous), conversation_dataset);

    std::vector<const DatasetSource*> candidates, named;
    for (const DatasetSource& source : records.sources) {
        if (source.rows.empty()) continue;
        candidates.push_back(&source);
        if (question_names_source(text, source)) named.push_back(&source);
    }
    if (candidates.empty()) return {};
    if (named.size() == 1) return answered_by(parse_question_about(question, *named.front(), now_ms, std::nullopt), conversation_dataset);
    if (!named.empty()) candidates = named;

    if (base && named.empty() && names_nothing_to_compute(question, *base, now_ms)) {
        ParsedQuestion follow_up = parse_question_about(question, *base, now_ms, previous);
        if (follow_up.query) return answered_by(std::move(follow_up), conversation_dataset);
    }
    std::map<int, std::vector<const DatasetSource*>, std::greater<>> by_fit;
    for (const DatasetSource* source : candidates) by_fit[words_named(*source, text)].push_back(source);

    const DatasetSource* current = source_named(records, conversation_dataset);
    std::optional<ParsedQuestion> on_current;
    if (current && std::find(candidates.begin(), candidates.end(), current) != candidates.end()) {
        on_current = parse_question_about(question, *current, now_ms, std::nullopt);
        if (on_current->query) return answered_by(std::move(*on_current), conversation_dataset);
    }

    // The others, best fitting first: at the first level of fit at which a dataset reads the question
    // (or asks about it), one reading answers and several are asked back. A question that names
    // nothing of any dataset is read alike by all of them, so it is asked back when several compute it.
    for (auto& [fit, sources] : by_fit) {
        if (fit == 0 && on_current) break;
        sources.erase(std::remove(sources.begin(), sources.end(), current), sources.end());
        if (auto reading = among_equals(question, sources, now_ms, conversation_dataset, fit > 0)) return std::move(*reading);
    }
    // Nothing reads the question: say why against the conversation's dataset, else the best fitting one.
    if (on_current) return answered_by(std::move(*on_current), conversation_dataset);
    const DatasetSource* best = choose_source(records, text);
    return answered_by(parse_question_about(question, *best, now_ms, std::nullopt), conversation_dataset);
}

}  // namespace halvex
