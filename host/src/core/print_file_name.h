#pragma once
// The name a printed page's PDF is saved under, from the page's title.

#include <string>

namespace halvex {

// "Q3 sales: North/South" → "Q3 sales North South": the title without the characters that file
// systems refuse (control characters and / \ : * ? " < > |), white space runs as one space, at most
// 80 bytes (never cutting a UTF-8 character), no trailing dot or space; "Halvex Agent" when nothing
// is left.
std::string print_file_name(const std::string& title);

}  // namespace halvex
