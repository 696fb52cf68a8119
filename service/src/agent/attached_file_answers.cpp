/*
 * Answers questions about attached files from the profiles described in the chat context, without
 * reading stored records. The question's words are matched against the field names of every
 * profile; matching fields are described one by one, and when none match each file is summarised
 * instead. Sample rows are added only when the question asks for them. Having no profile gives no
 * answer, which leaves the question to the caller.
 */
#include "agent/attached_file_answers.h"

#include <nlohmann/json.hpp>

#include "agent/attached_profile.h"
#include "agent/figure_format.h"
#include "agent/question_words.h"

namespace halvex {

namespace {

constexpr std::size_t max_fields_listed = 20;
constexpr std::size_t max_sample_columns = 6;

// A figure that is missing or empty is shown as a dash, so a sparse profile still gives a complete
// phrase.
std::string figure(const AttachedField& field, const char* name) {
    auto found = field.figures.find(name);
    return found == field.figures.end() || found->second.empty() ? "\xE2\x80\x94" : found->second;
}

// What the profile says about one field, as a phrase.
std::string field_facts(const AttachedField& field) {
    // Any kind other than number and date is described by its distinct values.
    if (field.kind == "number")
        return "from " + figure(field, "min") + " to " + figure(field, "max") + ", average " + figure(field, "mean") + ", total " + figure(field, "sum");
    if (field.kind == "date") return "from " + figure(field, "from") + " to " + figure(field, "to");
    std::string facts = figure(field, "distinct") + " distinct values";
    if (!field.top.empty()) facts += "; most frequent: " + field.top;
    return facts;
}

// The name is split into words the same way as the question, then sought as one phrase. A name
// that yields no words never counts as mentioned.
bool mentions(const Words& question, const AttachedField& field) {
    Words name = words_of(field.name);
    return !name.list.empty() && question.has_phrase(name.list);
}

std::string sample_table(const AttachedProfile& profile) {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t index = 0; index < profile.sample_rows.size() && index < max_sample_rows_shown; ++index) {
        // With exceptions switched off, malformed JSON gives a discarded value that is not an
        // object, so the row is skipped. Skipped rows still count towards the display limit.
        nlohmann::json row = nlohmann::json::parse(profile.sample_rows[index], nullptr, false);
        if (!row.is_object()) continue;
        // The first readable row sets the columns for all rows. nlohmann::json keeps its keys
        // sorted, so these are the first six by name, not by position in the file.
        if (columns.empty())
            for (const auto& [name, value] : row.items())
                if (columns.size() < max_sample_columns) columns.push_back(name);
        std::vector<std::string> cells;
        // Checking the type first matters because reading a non-string value as text would throw.
        // Missing and non-string values become empty cells, which keeps every row as wide as the
        // header.
        for (const std::string& column : columns) cells.push_back(row.value(column, nlohmann::json("")).is_string() ? row.value(column, "") : "");
        rows.push_back(std::move(cells));
    }
    return columns.empty() ? "" : markdown_table(columns, rows);
}

std::string summary_of(const AttachedProfile& profile) {
    std::string text = "**" + profile.file_name + "** has " + profile.rows + " rows and " + std::to_string(profile.fields.size()) + " fields:\n";
    for (std::size_t index = 0; index < profile.fields.size() && index < max_fields_listed; ++index) {
        const AttachedField& field = profile.fields[index];
        text += "- **" + field.name + "** (" + field.kind + "): " + field_facts(field) + "\n";
    }
    // The check keeps the unsigned subtraction from wrapping. With 25 fields, 20 are listed and
    // the line says 5 more.
    if (profile.fields.size() > max_fields_listed)
        text += "- and " + std::to_string(profile.fields.size() - max_fields_listed) + " more fields\n";
    return text;
}

}  // namespace

std::optional<AnalystAnswer> answer_from_attached_files(const std::string& question, const std::string& context) {
    std::vector<AttachedProfile> profiles = attached_profiles(context);
    if (profiles.empty()) return std::nullopt;
    Words words = words_of(question);
    AnalystAnswer answer;
    std::string facts;
    // A field name found in several files gets a line for each, told apart by the file name.
    for (const AttachedProfile& profile : profiles)
        for (const AttachedField& field : profile.fields)
            if (mentions(words, field)) facts += "- **" + field.name + "** in " + profile.file_name + ": " + field_facts(field) + "\n";
    if (facts.empty())
        for (const AttachedProfile& profile : profiles) facts += summary_of(profile) + "\n";
    answer.markdown = facts;
    // Independent of the field matches: samples come from every attached file that has readable
    // rows.
    if (words.has_any({"sample", "example", "preview"}))
        for (const AttachedProfile& profile : profiles)
            if (std::string table = sample_table(profile); !table.empty())
                answer.markdown += "\nSample of " + profile.file_name + ":\n\n" + table + "\n";
    answer.markdown += "\nAnswered from the attached file's profile only; nothing was saved.";
    for (const AttachedProfile& profile : profiles) answer.source_names.push_back(profile.file_name);
    return answer;
}

}  // namespace halvex
