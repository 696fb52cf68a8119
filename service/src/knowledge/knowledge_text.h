#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvex {

// The searchable text of a knowledge document: the file's own text for .txt, .md, .csv and .json
// (by name, any letter case), with bytes that are not UTF-8 replaced; nothing for other types,
// which are stored and listed but not indexed.
std::optional<std::string> extract_knowledge_text(const std::string& file_name, const std::string& bytes);

// Runs of non-white-space characters.
std::int64_t count_words(const std::string& text);

}  // namespace halvex
