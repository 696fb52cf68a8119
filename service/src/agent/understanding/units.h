#pragma once

#include <optional>
#include <string>
#include <vector>

namespace halvex {

// What a unit measures; units of one dimension convert into each other, except money, whose
// currencies have no fixed rate.
enum class Dimension { time, length, mass, volume, money, percent };

// A unit of measurement as a column's name or a question spells it ("kg", "hours", "EUR", "pct").
struct MeasurementUnit {
    std::string name;  // as an answer writes it: "hours", "km", "EUR", "%"
    Dimension dimension = Dimension::time;
    double size = 1;  // in the dimension's base unit: seconds, metres, kilograms, litres; 1 for money and percent
};

// The unit a word names (lower case, singular as questions are read: "hour", "kilometre", "tonne",
// "eur", "euro", "€"); none for other words. Letters alone ("h", "m", "s") are no unit here: they are
// read only inside a compound unit such as "km/h".
std::optional<MeasurementUnit> unit_named(const std::string& word);

// Every spelling unit_named knows, for reading a misspelt unit ("hourss").
std::vector<std::string> unit_spellings();

// The factor turning amounts in `from` into `to` ("minutes" to "hours": 1/60); none when they measure
// different things or are different currencies.
std::optional<double> conversion(const MeasurementUnit& from, const MeasurementUnit& to);

// "÷ 60", "× 1,000": how a conversion factor is applied, for the answer's interpretation line.
std::string factor_text(double factor);

}  // namespace halvex
