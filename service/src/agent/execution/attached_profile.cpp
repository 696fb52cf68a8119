/*
 * Picks out of a question's context text the profiles of attached files and the name of an
 * imported dataset. Both entry points walk the text line by line. For profiles, a file heading
 * opens a new entry and the lines after it go to the newest one, as its row count, a sample row or
 * a field. Counts and figures stay text as written; nothing is converted to numbers here.
 */
#include "agent/execution/attached_profile.h"

#include <array>

namespace halvex {

namespace {

const std::string attached_heading = "Attached file (temporary analysis only \xE2\x80\x94 NOT saved): ";
const std::string sample_heading = "Sample rows (first ";
const std::string imported_heading = "Imported dataset (already saved \xE2\x80\x94 do not import it again): ";

bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "<=" gives empty text one empty line, and text ending in a line break a last empty one.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// "- <name> [<kind>] key=value key=value; top: …"
bool read_field(const std::string& line, AttachedField& field) {
    static const std::array<std::string, 4> kinds = {"number", "date", "boolean", "text"};
    if (!starts_with(line, "- ")) return false;
    std::size_t best = std::string::npos;
    for (const std::string& kind : kinds) {
        std::size_t at = line.find(" [" + kind + "]", 2);
        // The leftmost kind marker wins, whatever the order of `kinds`. npos is the largest value,
        // so a kind not found never replaces one that was.
        if (at < best) {
            best = at;
            field.kind = kind;
        }
    }
    if (best == std::string::npos) return false;
    field.name = line.substr(2, best - 2);
    // The 3 covers the space and both brackets: in "- Amount [number] min=1" the marker starts at
    // 8, so the rest starts at 8 + 6 + 3 = 17.
    std::string rest = line.substr(best + field.kind.size() + 3);
    std::size_t top = rest.find("; top: ");
    if (top != std::string::npos) {
        field.top = rest.substr(top + 7);
        rest.resize(top);
    }
    std::size_t at = 0;
    while (at < rest.size()) {
        std::size_t end = rest.find(' ', at);
        if (end == std::string::npos) end = rest.size();
        std::string pair = rest.substr(at, end - at);
        std::size_t equals = pair.find('=');
        if (equals != std::string::npos) field.figures[pair.substr(0, equals)] = pair.substr(equals + 1);
        at = end + 1;
    }
    return true;
}

}  // namespace

std::vector<AttachedProfile> attached_profiles(const std::string& context) {
    std::vector<AttachedProfile> profiles;
    bool in_sample = false;
    for (const std::string& line : lines_of(context)) {
        if (starts_with(line, attached_heading)) {
            profiles.push_back({line.substr(attached_heading.size()), "", {}, {}});
            in_sample = false;
            continue;
        }
        // Lines before the first file heading belong to no profile, and back() needs one.
        if (profiles.empty()) continue;
        AttachedProfile& profile = profiles.back();
        if (starts_with(line, "Rows: ")) {
            profile.rows = line.substr(6, line.find_first_of(" ;", 6) - 6);
        } else if (starts_with(line, sample_heading)) {
            in_sample = true;
        } else if (in_sample && starts_with(line, "{")) {
            profile.sample_rows.push_back(line);
        } else {
            // Another kind of line ends the sample, so a later "{" line is not taken as a row.
            in_sample = false;
            AttachedField field;
            if (read_field(line, field)) profile.fields.push_back(std::move(field));
        }
    }
    return profiles;
}

std::string latest_imported_dataset(const std::string& context) {
    std::string name;
    for (const std::string& line : lines_of(context))
        if (starts_with(line, imported_heading)) name = line.substr(imported_heading.size());
    return name;
}

}  // namespace halvex
