#pragma once

#include <map>
#include <string>
#include <vector>

namespace halvex {

// One column of a file the user attached without saving it, as its profile text describes it.
struct AttachedField {
    std::string name;
    std::string kind;                              // "number", "date", "boolean" or "text"
    std::map<std::string, std::string> figures;    // min, max, mean, sum / from, to / distinct, as written
    std::string top;                               // "value (count), …" as written; empty when none
};

// A file attached to a question for a temporary analysis: only its profile reached the service.
struct AttachedProfile {
    std::string file_name;
    std::string rows;                              // the row count as written
    std::vector<AttachedField> fields;
    std::vector<std::string> sample_rows;          // JSON text of each sample row
};

// The attached files described in a question's context text (blocks starting "Attached file
// (temporary analysis only — NOT saved): "). Anything else in the context is ignored; lines that do
// not read as expected are skipped.
std::vector<AttachedProfile> attached_profiles(const std::string& context);

// The last dataset the context says is already imported ("Imported dataset (already saved — do not
// import it again): <name>"); empty when it names none.
std::string latest_imported_dataset(const std::string& context);

}  // namespace halvex
