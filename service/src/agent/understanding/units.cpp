/*
 * Maps unit spellings to a canonical name, a dimension and a size, and converts between units by
 * dividing their sizes. Sizes are relative to one base per dimension: seconds, metres, kilograms
 * and litres. Lookup, the list of spellings and conversion all rest on that one table, so a unit
 * added there is recognised by each of them.
 */
#include "agent/understanding/units.h"

#include <cmath>
#include <map>

#include "core/figure_format.h"

namespace halvex {

namespace {

using D = Dimension;

// Units of measurement by their spellings: metric and common imperial units, currencies by ISO code
// and name, and percent.
const std::map<std::string, MeasurementUnit>& units() {
    // Built on the first call and shared unchanged afterwards; initialisation of a local static is
    // thread-safe.
    static const std::map<std::string, MeasurementUnit> table = [] {
        std::map<std::string, MeasurementUnit> names;
        auto add = [&names](std::initializer_list<const char*> spellings, MeasurementUnit unit) {
            // emplace keeps the first entry for a repeated spelling, so a later unit cannot take
            // over one already listed.
            for (const char* spelling : spellings) names.emplace(spelling, unit);
        };
        add({"second", "sec", "secs"}, {"seconds", D::time, 1});
        add({"minute", "min", "mins"}, {"minutes", D::time, 60});
        add({"hour", "hr", "hrs"}, {"hours", D::time, 3600});
        add({"day"}, {"days", D::time, 86400});
        add({"week"}, {"weeks", D::time, 604800});
        add({"mm", "millimetre", "millimeter"}, {"mm", D::length, 0.001});
        add({"cm", "centimetre", "centimeter"}, {"cm", D::length, 0.01});
        add({"metre", "meter"}, {"metres", D::length, 1});
        add({"km", "kms", "kilometre", "kilometer"}, {"km", D::length, 1000});
        add({"inch", "inche"}, {"inches", D::length, 0.0254});
        add({"ft", "foot", "feet"}, {"feet", D::length, 0.3048});
        add({"mile"}, {"miles", D::length, 1609.344});
        add({"gram", "gramme"}, {"grams", D::mass, 0.001});
        add({"kg", "kgs", "kilogram", "kilogramme", "kilo"}, {"kg", D::mass, 1});
        add({"tonne", "ton"}, {"tonnes", D::mass, 1000});
        add({"lb", "lbs"}, {"lb", D::mass, 0.45359237});
        add({"ml", "millilitre", "milliliter"}, {"ml", D::volume, 0.001});
        add({"litre", "liter", "ltr"}, {"litres", D::volume, 1});
        add({"gallon"}, {"gallons", D::volume, 3.785411784});
        // The size of 1 is no exchange rate: conversion refuses two different currencies before it
        // looks at sizes.
        add({"eur", "euro", "€"}, {"EUR", D::money, 1});
        add({"usd", "dollar"}, {"USD", D::money, 1});
        add({"gbp", "sterling", "£"}, {"GBP", D::money, 1});
        add({"chf", "franc"}, {"CHF", D::money, 1});
        add({"jpy", "yen", "¥"}, {"JPY", D::money, 1});
        add({"cad"}, {"CAD", D::money, 1});
        add({"aud"}, {"AUD", D::money, 1});
        add({"sek"}, {"SEK", D::money, 1});
        add({"nok"}, {"NOK", D::money, 1});
        add({"dkk"}, {"DKK", D::money, 1});
        add({"pct", "percent", "%"}, {"%", D::percent, 1});
        return names;
    }();
    return table;
}

}  // namespace

std::optional<MeasurementUnit> unit_named(const std::string& word) {
    // The match is exact, so "KG" and "hours" are not found; words must arrive in lower case and
    // in a listed form.
    auto found = units().find(word);
    if (found == units().end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> unit_spellings() {
    std::vector<std::string> spellings;
    for (const auto& [spelling, unit] : units()) spellings.push_back(spelling);
    return spellings;
}

std::optional<double> conversion(const MeasurementUnit& from, const MeasurementUnit& to) {
    if (from.dimension != to.dimension) return std::nullopt;
    if (from.dimension == D::money && from.name != to.name) return std::nullopt;
    // Multiply an amount in `from` by this to get it in `to`: hours to minutes is 3600 / 60 = 60,
    // so 2 hours give 120.
    return from.size / to.size;
}

std::string factor_text(double factor) {
    if (factor >= 1) return "× " + grouped_number(factor);
    double inverse = 1 / factor;
    // A factor below 1 reads as a division when its inverse is whole within rounding error:
    // minutes to hours, 1/60, gives "÷ 60", while pounds to kilograms, 0.45359237, stays a
    // multiplication.
    return std::fabs(inverse - std::round(inverse)) < 1e-9 ? "÷ " + grouped_number(std::round(inverse)) : "× " + grouped_number(factor);
}

}  // namespace halvex
