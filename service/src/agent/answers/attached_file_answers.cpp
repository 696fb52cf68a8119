/*
 * Answers questions about temporarily attached files, starting from the profiles found in the
 * request's context. Where rows are available, from the file itself or from a complete sample, the
 * question is parsed and run as a query over them. With profiles alone, the question is parsed
 * only to detect a request for part of a file, which is declined. When neither path produces a
 * reply, the answer describes the mentioned fields, or else each file. That order matters, because
 * a description must not stand in for a figure that could not be computed.
 */
#include "agent/answers/attached_file_answers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "agent/execution/attached_profile.h"
#include "agent/execution/attached_rows.h"
#include "core/figure_format.h"
#include "agent/answers/query_answer.h"
#include "agent/understanding/query_parser.h"
#include "agent/understanding/question_words.h"
#include "datasets/dataset_table.h"

namespace halvex {

namespace {

constexpr std::size_t max_fields_listed = 20;
constexpr std::size_t max_sample_columns = 6;

// A figure that is missing or empty shows as a dash, so the phrases in field_facts stay whole.
std::string figure(const AttachedField& field, const char* name) {
    auto found = field.figures.find(name);
    return found == field.figures.end() || found->second.empty() ? "\xE2\x80\x94" : found->second;
}

// What the profile says about one field, as a phrase.
std::string field_facts(const AttachedField& field) {
    if (field.kind == "number")
        return "from " + figure(field, "min") + " to " + figure(field, "max") + ", average " + figure(field, "mean") + ", total " + figure(field, "sum");
    if (field.kind == "date") return "from " + figure(field, "from") + " to " + figure(field, "to");
    std::string facts = figure(field, "distinct") + " distinct values";
    if (!field.top.empty()) facts += "; most frequent: " + field.top;
    return facts;
}

bool mentions(const Words& question, const AttachedField& field) {
    Words name = words_of(field.name);
    // A name made only of symbols may yield no words, and an empty phrase must not count as a
    // mention.
    return !name.list.empty() && question.has_phrase(name.list);
}

// The first readable row fixes the columns for the whole table. Later rows are read through those
// names, so keys they alone have are left out and keys they lack become empty cells.
std::string sample_table(const AttachedProfile& profile) {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    for (std::size_t index = 0; index < profile.sample_rows.size() && index < max_sample_rows_shown; ++index) {
        // With exceptions turned off, malformed JSON gives a discarded value, which is not an
        // object and is skipped. It still uses up one of the sample positions.
        nlohmann::json row = nlohmann::json::parse(profile.sample_rows[index], nullptr, false);
        if (!row.is_object()) continue;
        if (columns.empty())
            for (const auto& [name, value] : row.items())
                if (columns.size() < max_sample_columns) columns.push_back(name);
        std::vector<std::string> cells;
        // value() with a string default throws when the stored value has another type, so the type
        // is tested first; values that are not strings become empty cells.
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
    // With 23 fields, 20 are listed and this line says 3 more.
    if (profile.fields.size() > max_fields_listed)
        text += "- and " + std::to_string(profile.fields.size() - max_fields_listed) + " more fields\n";
    return text;
}


// Whether the question asks for a figure rather than a description.
bool asks_for_figure(const Words& words) {
    // Matches single words, so "how many" is caught by "many". A hit stops from_rows from falling
    // back to a description when the question could not be fully read.
    return words.has_any({"total", "sum", "average", "mean", "count", "many", "much", "number", "highest", "lowest", "maximum", "minimum",
                          "max", "min", "share", "percentage", "percent", "top", "bottom", "largest", "smallest", "biggest"});
}

std::string quoted_list(const std::vector<std::string>& words) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "\"" : ", \"") + words[i] + "\"";
    return list;
}

// Names the attached files as sources even though no figure was computed.
AnalystAnswer declined(const std::string& text, const std::vector<AttachedProfile>& profiles) {
    AnalystAnswer answer;
    answer.markdown = text;
    for (const AttachedProfile& profile : profiles) answer.source_names.push_back(profile.file_name);
    return answer;
}

// Sources and profiles are matched through the source name derived from each profile. The fallback
// to the first one needs a non-empty list, which answer_from_attached_files ensures by returning
// early.
const AttachedProfile* profile_of(const std::vector<AttachedProfile>& profiles, const DatasetSource& source) {
    for (const AttachedProfile& profile : profiles)
        if (attached_profile_source(profile).name == source.name) return &profile;
    return &profiles.front();
}

// The question read over the attached files' own rows: the query's answer, a question back, a plain
// refusal, or none when the question is not about a figure (a description answers it).
std::optional<AnalystAnswer> from_rows(const std::string& question, const OrganisationRecords& attached,
                                       const std::vector<AttachedProfile>& profiles, std::int64_t now_ms) {
    ParsedQuestion parsed = parse_question(question, attached, now_ms, std::nullopt);
    if (!parsed.source) return std::nullopt;
    const std::string& file = profile_of(profiles, *parsed.source)->file_name;
    // A request to explain a change is not run here; it goes on through the checks below.
    if (parsed.query && !parsed.query->explain_change) {
        DatasetTable table(*parsed.source);
        AnalystAnswer answer = answer_query(*parsed.query, *parsed.source, table, "From the attached file " + markdown_text(file) + ", nothing saved:");
        answer.source_names = {file};
        answer.query = nullptr;  // the file is not kept, so there is nothing for a follow-up to build on
        return answer;
    }
    // Comes before the test for figure words, so a question back is returned whatever the wording.
    if (parsed.clarification) return clarification_answer(*parsed.clarification);
    if (!asks_for_figure(words_of(question))) return std::nullopt;
    if (!parsed.problem.empty()) return declined(parsed.problem, profiles);
    // Words the parser could not place may have been a filter, so the reply names them instead of
    // giving a figure that ignores them.
    if (!parsed.unused_words.empty())
        return declined("I couldn't use " + quoted_list(parsed.unused_words) + " with " + markdown_text(file) +
                            ", so I haven't computed a figure that would leave them out. Could you rephrase it with the file's column names or values?",
                        profiles);
    return std::nullopt;
}

// Only the profile is known: a question that selects part of the file cannot be answered from it.
std::optional<AnalystAnswer> beyond_the_profile(const std::string& question, const std::vector<AttachedProfile>& profiles, std::int64_t now_ms) {
    // These sources are built from profiles and serve only to let the parser recognise columns;
    // the resulting query is inspected but never run.
    OrganisationRecords stand_ins;
    for (const AttachedProfile& profile : profiles) stand_ins.sources.push_back(attached_profile_source(profile));
    ParsedQuestion parsed = parse_question(question, stand_ins, now_ms, std::nullopt);
    // "Total amount" alone selects the whole file and passes, as the profile holds that sum.
    // Adding a filter, period, grouping, time grain or limit asks for something the profile cannot
    // give.
    bool selects_part = parsed.query && (!parsed.query->filters.empty() || parsed.query->period || parsed.query->group_column ||
                                         parsed.query->grain != TimeGrain::none || parsed.query->limit > 0);
    // Covers questions that yield no query but use a figure word and leave words unplaced or
    // ambiguous; a whole-file description could be mistaken for their answer.
    bool unreadable_figure = !parsed.query && asks_for_figure(words_of(question)) && (!parsed.unused_words.empty() || parsed.clarification);
    if (!selects_part && !unreadable_figure) return std::nullopt;
    return declined("I only have the profile of the attached file here, not its rows, so I can't compute a figure for part of it "
                    "(a whole-file figure would be wrong). Could you attach it as a CSV file, or import it to your data, so that I can read its rows?",
                    profiles);
}

}  // namespace

std::optional<AnalystAnswer> answer_from_attached_files(const std::string& question, const std::string& context,
                                                        const std::vector<AttachedFile>& files, std::int64_t now_ms) {
    std::vector<AttachedProfile> profiles = attached_profiles(context);
    if (profiles.empty()) return std::nullopt;
    OrganisationRecords attached;
    // Rows are used only for a file whose name equals a profile's file name. The sample pass that
    // follows adds a source only if none has that name yet, so rows read from the file take
    // precedence over its sample.
    for (const AttachedProfile& profile : profiles)
        for (const AttachedFile& file : files)
            if (file.name == profile.file_name)
                if (auto source = attached_rows_source(file)) attached.sources.push_back(std::move(*source));
    // A small file's sample rows are all its rows.
    for (const AttachedProfile& profile : profiles)
        if (auto source = attached_sample_source(profile))
            if (std::none_of(attached.sources.begin(), attached.sources.end(), [&](const DatasetSource& s) { return s.name == source->name; }))
                attached.sources.push_back(std::move(*source));
    // One file with rows is enough to choose from_rows; the profile-only check applies when no
    // source has any.
    std::optional<AnalystAnswer> computed =
        attached.sources.empty() ? beyond_the_profile(question, profiles, now_ms) : from_rows(question, attached, profiles, now_ms);
    if (computed) return computed;
    Words words = words_of(question);
    AnalystAnswer answer;
    std::string facts;
    // Mentioned fields are reported from every file that has them, so the same name in two files
    // gives two lines.
    for (const AttachedProfile& profile : profiles)
        for (const AttachedField& field : profile.fields)
            if (mentions(words, field)) facts += "- **" + field.name + "** in " + profile.file_name + ": " + field_facts(field) + "\n";
    // No field was named, so each file is summarised instead.
    if (facts.empty())
        for (const AttachedProfile& profile : profiles) facts += summary_of(profile) + "\n";
    answer.markdown = facts;
    // Sample rows are file contents, so they appear only on request; a file without a usable
    // sample adds nothing.
    if (words.has_any({"sample", "example", "preview"}))
        for (const AttachedProfile& profile : profiles)
            if (std::string table = sample_table(profile); !table.empty())
                answer.markdown += "\nSample of " + profile.file_name + ":\n\n" + table + "\n";
    answer.markdown += "\nAnswered from the attached file's profile only; nothing was saved.";
    for (const AttachedProfile& profile : profiles) answer.source_names.push_back(profile.file_name);
    return answer;
}

}  // namespace halvex
