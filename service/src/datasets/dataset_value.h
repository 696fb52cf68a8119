#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace halvex {

// One cell of an imported record, typed from its text the way a person would read it.
struct DatasetValue {
    enum class Kind { missing, text, number, date };

    Kind kind = Kind::missing;
    std::string text;          // the cell as stored, trimmed
    double number = 0;         // Kind::number
    std::int64_t date_ms = 0;  // Kind::date: the moment, UTC (midnight when the text holds only a day)

    bool present() const { return kind != Kind::missing; }
};

// Reads a cell's text: empty text and placeholders ("null", "n/a", "none", "-") are missing; ISO days
// (2024-03-01, optionally with a time), 2024/03/01 and day/month/year forms (month/day/year when the
// middle part cannot be a month) are dates; plain, signed, grouped (1,234.50), currency-prefixed
// ($, €, £), parenthesised-negative and percent numbers are numbers; everything else is text.
DatasetValue parse_dataset_value(const std::string& text);

// A JSON member of a stored record: numbers stay numbers, text is parsed as above, true/false become
// text, null is missing. Objects and arrays are kept as their JSON text.
DatasetValue dataset_value_of(const nlohmann::json& value);

}  // namespace halvex
