#pragma once

#include <string>

namespace halvex {

// The term as one quoted phrase of an FTS5 query (inner quotation marks doubled), so that whatever
// the term holds (quotation marks, NEAR(, *, ^, column names, AND/OR/NOT) is only ever matched as the
// words it contains, never read as query syntax.
std::string full_text_phrase(const std::string& term);

}  // namespace halvex
