/*
 * Links the units a question mentions to the units of a source's columns. A column's unit and a
 * question's word both resolve through unit_named, and conversion then decides whether the two are
 * comparable. read_measure_unit needs the query's measure and column to be set already; it either
 * writes a scale and unit into the query or returns a question or an explanation.
 */
#include "agent/understanding/unit_reader.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

bool unused(const QuestionText& text, std::size_t at) { return at < text.size() && !text.tokens[at].used; }

// The measures whose figure is in the unit of the column's values.
bool measure_keeps_unit(Measure measure) {
    return measure == Measure::sum || measure == Measure::average || measure == Measure::minimum || measure == Measure::maximum ||
           measure == Measure::percentile || measure == Measure::range;
}

}  // namespace

std::optional<MeasurementUnit> column_unit(const ColumnVocabulary& vocabulary, std::size_t column) {
    if (vocabulary.source().column_kinds[column] != Kind::number || vocabulary.unit_of(column).empty()) return std::nullopt;
    return unit_named(vocabulary.unit_of(column));
}

bool column_adds_up(const ColumnVocabulary& vocabulary, std::size_t column) {
    auto unit = column_unit(vocabulary, column);
    if (unit && unit->dimension == Dimension::percent) return false;
    std::vector<std::string> words = name_words(readable_column(vocabulary.source().columns[column]));
    // Only the first word of the name counts, and a name that yields no words is taken to add up.
    return words.empty() || (words.front() != "avg" && words.front() != "average" && words.front() != "mean");
}

std::optional<MeasurementUnit> unit_at(const QuestionText& text, std::size_t at) {
    if (!unused(text, at) || text.tokens[at].quoted) return std::nullopt;
    return unit_named(text.word(at));
}

std::vector<UnitColumn> columns_measured_like(const ColumnVocabulary& vocabulary, const MeasurementUnit& unit) {
    std::vector<UnitColumn> columns, exact;
    for (std::size_t column = 0; column < vocabulary.source().columns.size(); ++column) {
        auto own = column_unit(vocabulary, column);
        auto factor = own ? conversion(unit, *own) : std::nullopt;
        if (!factor) continue;
        columns.push_back({column, *factor});
        // Names are the table's canonical ones, so "kms" and "kilometre" in a question both match
        // a column in km exactly.
        if (own->name == unit.name) exact.push_back({column, *factor});
    }
    return exact.empty() ? columns : exact;
}

MeasureUnit read_measure_unit(QuestionText& text, const ColumnVocabulary& vocabulary, AnalystQuery& query) {
    MeasureUnit reading;
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (!unused(text, at) || text.word(at) != "in") continue;
        auto asked = unit_at(text, at + 1);
        if (!asked) continue;
        // A count, for example, is not in the column's unit, so there is nothing to convert; the
        // words stay unused for the caller to see.
        if (!query.measure_column || !measure_keeps_unit(query.measure) || query.per) return reading;  // left over: asked back as not understood
        std::string name = readable_column(vocabulary.source().columns[*query.measure_column]);
        auto own = column_unit(vocabulary, *query.measure_column);
        // The factor runs from the column's unit to the asked one, the reverse of
        // columns_measured_like: minutes to hours is 60 / 3600, so an average of 90 becomes 1.5.
        auto factor = own ? conversion(*own, *asked) : std::nullopt;
        if (factor) {
            text.use(at, 2);
            // With a factor of 1 the figure is already in the asked unit, so the query's scale and
            // unit stay as they were.
            if (*factor != 1) query.scale = *factor, query.unit = asked->name;
            return reading;
        }
        // "average length in kg": the columns that the unit could be meant for, or why none can
        std::vector<UnitColumn> others = columns_measured_like(vocabulary, *asked);
        if (others.empty()) {
            reading.problem = name + (own ? " is in " + own->name : " has no unit") + " and no column of " + vocabulary.source().name +
                              " is measured in " + asked->name + ", so I can't give it in " + asked->name + ".";
            return reading;
        }
        Clarification clarification;
        clarification.question = name + (own ? " is in " + own->name : " has no unit") + ", not " + asked->name + ". Which do you mean?";
        // The first option keeps the measure's column, with its own unit or with the phrase
        // removed when it has none; the others put "of" and a fitting column in place of the two
        // words.
        clarification.options.push_back(text.rewritten(at, 2, own ? "in " + own->name : ""));
        for (const UnitColumn& other : others)
            clarification.options.push_back(text.rewritten(at, 2, "of " + readable_column(vocabulary.source().columns[other.column])));
        reading.ask = clarification;
        return reading;
    }
    return reading;
}

}  // namespace halvex
