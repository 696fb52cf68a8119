#pragma once
// Chooses the Content-Type of a served asset.

#include <string>
#include <string_view>

namespace halvex {

// The type recognised from the content's leading bytes, or "" when no signature matches. Plain
// text (scripts, style sheets) is never guessed.
std::string_view sniff_content_type(std::string_view content);

// The type of the extension after the last "." of `path`.
std::string_view extension_content_type(std::string_view path);

// Signature first (unless the path ends with ".svg"), then the extension table.
std::string content_type_for(std::string_view requested_path, std::string_view content);

}  // namespace halvex
