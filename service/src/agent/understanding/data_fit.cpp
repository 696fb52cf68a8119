/*
 * Tells how well a question matches the stored datasets, passing over those without rows. One
 * check covers the whole question and compares scores across datasets; the other asks whether
 * particular words are also data, and stops at the first dataset where one is. In that case it
 * also writes out a question that reads the word as data.
 */
#include "agent/understanding/data_fit.h"

#include <algorithm>

#include "agent/understanding/column_vocabulary.h"
#include "agent/answers/query_answer.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/row_noun.h"
#include "agent/understanding/source_choice.h"

namespace halvex {

namespace {

// Returns the first mention whose words include `at`, or null. The caller adds columns before
// values at each position, so a column wins over a value starting at the same word. The pointer is
// into `mentions`, which must outlive it unchanged.
const Mention* covering(const std::vector<Mention>& mentions, std::size_t at) {
    for (const Mention& m : mentions)
        if (m.at <= at && at < m.at + m.length) return &m;
    return nullptr;
}

// A question that reads the matched words as data of `source`.
std::string data_question(const DatasetSource& source, const Mention* mention) {
    std::string records = plural_noun(row_noun(source));
    std::string dataset = " in " + source.name;
    if (!mention) return "How many " + records + dataset + "?";
    std::string column = readable_column(source.columns[mention->column]);
    if (!mention->value.empty()) return "How many " + records + " with " + column + " " + mention->value + dataset + "?";
    if (source.column_kinds[mention->column] == DatasetValue::Kind::number) return "Total " + column + dataset;
    records[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(records[0])));
    return records + " by " + column + dataset;
}

}  // namespace

DataFit data_fit(const OrganisationRecords& records, const std::string& question) {
    QuestionText text(question);
    DataFit best;
    int best_score = 0;
    for (const DatasetSource& source : records.sources) {
        if (source.rows.empty()) continue;
        // A named dataset ends the search at once, even when an earlier one has already scored.
        if (question_names_source(text, source)) return {Fit::named, source.name, ""};
        int score = source_fit(source, text);
        // Only a strictly higher score replaces the best, so a tie keeps the earlier dataset and a
        // score of 0 leaves Fit::none.
        if (score > best_score) best_score = score, best = {Fit::data, source.name, ""};
    }
    return best;
}

DataFit data_fit_on_words(const OrganisationRecords& records, const std::string& question, const std::vector<std::string>& words) {
    QuestionText text(question);
    for (const DatasetSource& source : records.sources) {
        if (source.rows.empty()) continue;
        ColumnVocabulary vocabulary(source);
        std::vector<Mention> mentions;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // Only the data's very words: a settings phrase is data as much only when it says them.
            for (const Mention& m : vocabulary.columns_at(text, at))
                if (m.link == WordLink::exact) mentions.push_back(m);
            for (const Mention& m : vocabulary.values_at(text, at)) mentions.push_back(m);
        }
        // Mentions for the whole question are gathered before this loop because one may begin
        // ahead of the word it covers: "price" can be the second word of a mention of "unit
        // price".
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (std::find(words.begin(), words.end(), text.word(at)) == words.end()) continue;
            const Mention* mention = covering(mentions, at);
            if (mention || vocabulary.names_source(text.word(at))) return {Fit::phrase, source.name, data_question(source, mention)};
        }
    }
    return {};
}

}  // namespace halvex
