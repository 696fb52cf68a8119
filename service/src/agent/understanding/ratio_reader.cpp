#include "agent/understanding/ratio_reader.h"

#include <algorithm>

#include "agent/understanding/unit_reader.h"
#include "core/figure_format.h"

namespace halvex {

namespace {

using Kind = DatasetValue::Kind;

const std::vector<std::pair<std::string, TimeGrain>> time_units = {
    {"day", TimeGrain::day}, {"week", TimeGrain::week}, {"month", TimeGrain::month}, {"quarter", TimeGrain::quarter}, {"year", TimeGrain::year}};

bool unused(const QuestionText& text, std::size_t at) { return at < text.size() && !text.tokens[at].used; }

bool is_any(const QuestionText& text, std::size_t at, std::initializer_list<const char*> words) {
    return unused(text, at) && std::any_of(words.begin(), words.end(), [&](const char* w) { return text.word(at) == w; });
}

bool names_records(const QuestionText& text, std::size_t at, const ColumnVocabulary& vocabulary) {
    return unused(text, at) && (text.word(at) == vocabulary.noun() || is_any(text, at, {"record", "row", "entry"}));
}

// Where an averaging word stands: among the few words before `at`, or "on average" anywhere; none without one.
std::optional<std::pair<std::size_t, std::size_t>> averaging_word(const QuestionText& text, std::size_t at) {
    for (std::size_t back = 1; back <= 4 && back <= at; ++back)
        if (is_any(text, at - back, {"average", "mean", "avg", "typical"})) return std::make_pair(at - back, std::size_t{1});
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (is_any(text, i, {"on"}) && is_any(text, i + 1, {"average"})) return std::make_pair(i, std::size_t{2});
    return std::nullopt;
}

// Whether the question names its own measure ("how many", "number of", "total", "count").
bool names_a_count_or_total(const QuestionText& text) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if ((is_any(text, at, {"how"}) && is_any(text, at + 1, {"many", "much"})) || (is_any(text, at, {"number"}) && is_any(text, at + 1, {"of"})) ||
            is_any(text, at, {"total", "count", "sum"}))
            return true;
    return false;
}

std::vector<Mention> columns_of_kind(const ColumnVocabulary& vocabulary, const QuestionText& text, std::size_t at, bool numeric) {
    std::vector<Mention> columns = vocabulary.columns_at(text, at);
    columns.erase(std::remove_if(columns.begin(), columns.end(),
                                 [&](const Mention& m) {
                                     Kind kind = vocabulary.source().column_kinds[m.column];
                                     return numeric ? kind != Kind::number : kind == Kind::number || kind == Kind::date;
                                 }),
                  columns.end());
    return columns;
}

// "Which column should I divide by: weight kg or volume kg?", each option the question naming one.
Clarification which_column(const QuestionText& text, const ColumnVocabulary& vocabulary, const std::vector<Mention>& columns, const std::string& what) {
    Clarification clarification;
    clarification.question = "Which column should I " + what + ": ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::string name = readable_column(vocabulary.source().columns[columns[i].column]);
        clarification.question += (i == 0 ? "" : i + 1 == columns.size() ? " or " : ", ") + name;
        clarification.options.push_back(text.rewritten(columns[i].at, columns[i].length, name));
    }
    clarification.question += "?";
    return clarification;
}

// A numeric divisor at `at`: a column ("per seat", "per km") or a unit that columns are measured in
// ("per tonne of cargo"), after an optional amount of it ("per 100 km").
struct NumericDivisor {
    std::vector<Mention> columns;  // the candidates; one when it is clear
    double scale = 1;              // the column's total times this is the divisor
    std::string unit;              // the divisor's own unit when it is not the column's ("tonne", "100 km")
    std::size_t length = 0;        // the words it takes
    std::string problem;           // a unit no column is measured in
};

NumericDivisor numeric_divisor(const QuestionText& text, const ColumnVocabulary& vocabulary, std::size_t at) {
    NumericDivisor found;
    std::size_t start = at;
    double amount = 1;
    if (auto number = text.number(at); number && unused(text, at) && *number > 0) amount = *number, ++at;
    std::string amount_text = amount == 1 ? "" : text.tokens[start].raw + " ";
    if (auto columns = columns_of_kind(vocabulary, text, at, true); !columns.empty()) {
        found.columns = columns;
        found.scale = 1 / amount;
        found.length = at - start + columns[0].length;
        if (amount != 1) found.unit = amount_text + text.tokens[at].raw;
        return found;
    }
    auto unit = unit_at(text, at);
    if (!unit || std::any_of(time_units.begin(), time_units.end(), [&](const auto& u) { return text.word(at) == u.first; })) return found;
    std::vector<UnitColumn> like = columns_measured_like(vocabulary, *unit);
    std::size_t length = 1;
    // "per tonne of cargo": the column named after the unit picks among the columns in that unit
    if (is_any(text, at + 1, {"of"}))
        if (auto named = columns_of_kind(vocabulary, text, at + 2, true); named.size() == 1) {
            auto same = std::find_if(like.begin(), like.end(), [&](const UnitColumn& c) { return c.column == named[0].column; });
            if (same != like.end()) like = {*same}, length += 1 + named[0].length;
        }
    if (like.empty()) {
        found.problem = "No column of " + vocabulary.source().name + " is measured in " + unit->name + ", so I can't divide by it.";
        return found;
    }
    for (const UnitColumn& column : like) found.columns.push_back({column.column, at, length, ""});
    found.scale = 1 / (like[0].factor * amount);
    found.unit = amount_text + text.word(at);
    found.length = at - start + length;
    return found;
}

// The compound units read as one word: kilometres and miles per hour.
std::optional<std::pair<std::string, std::string>> compound_unit(const std::string& word) {
    if (word == "kph") return std::make_pair(std::string("km"), std::string("hour"));
    if (word == "mph") return std::make_pair(std::string("mile"), std::string("hour"));
    return std::nullopt;
}

// The unit below the line of a compound unit: a unit word, or the letter the unit is written with
// after a slash ("km/h").
std::optional<MeasurementUnit> lower_unit(const QuestionText& text, std::size_t at) {
    if (!unused(text, at)) return std::nullopt;
    if (text.word(at) == "h") return unit_named("hour");
    if (text.word(at) == "s") return unit_named("second");
    return unit_at(text, at);
}

// Before "in km/h": the averaging word and the words naming the rate ("average speed", "fuel
// consumption"), used when one of them names a column of the ratio or a kind of rate.
void use_rate_name(QuestionText& text, const ColumnVocabulary& vocabulary, std::size_t in_at, std::size_t top, std::size_t bottom) {
    const Lexicon* lexicon = vocabulary.lexicon();
    std::size_t from = in_at;
    bool named = false;
    for (std::size_t back = 1; back <= 4 && back <= in_at; ++back) {
        std::size_t at = in_at - back;
        const std::string& word = text.word(at);
        if (!unused(text, at) || is_function_word(word) || word.size() < 3) break;
        if (is_any(text, at, {"average", "mean", "avg", "overall"})) {
            from = at;
            continue;
        }
        if (!lexicon || !lexicon->knows(word, PartOfSpeech::noun)) break;
        for (const Mention& m : vocabulary.columns_at(text, at, DatasetValue::Kind::number))
            if (m.column == top || m.column == bottom) named = true;
        if (lexicon->is_kind_of(word, "rate")) named = true;
        from = at;
    }
    if (named) text.use(from, in_at - from);
}

// "in km/h", "in km per hour", "in litres per 100 km", "in kph": a ratio of the totals of the columns
// measured in the two units.
bool read_unit_ratio(QuestionText& text, const ColumnVocabulary& vocabulary, RatioReading& reading) {
    for (std::size_t at = 0; at + 2 < text.size() + 1; ++at) {
        if (!is_any(text, at, {"in"})) continue;
        std::size_t next = at + 1;
        std::optional<MeasurementUnit> top, bottom;
        double amount = 1;
        std::string bottom_text;
        if (auto compound = unused(text, next) ? compound_unit(text.word(next)) : std::nullopt) {
            top = unit_named(compound->first), bottom = unit_named(compound->second), bottom_text = compound->second;
            ++next;
        } else if ((top = unit_at(text, next))) {
            ++next;
            if (is_any(text, next, {"per"})) ++next;
            if (auto number = text.number(next); number && *number > 0 && unused(text, next)) amount = *number, bottom_text = text.tokens[next].raw + " ", ++next;
            bottom = lower_unit(text, next);
            if (bottom) bottom_text += text.word(next) == "h" ? "hour" : text.word(next) == "s" ? "second" : text.word(next);
            ++next;
        }
        if (!top || !bottom) continue;
        std::vector<UnitColumn> tops = columns_measured_like(vocabulary, *top), bottoms = columns_measured_like(vocabulary, *bottom);
        if (tops.size() != 1 || bottoms.size() != 1 || tops[0].column == bottoms[0].column) continue;
        reading.numerator = tops[0].column;
        reading.numerator_scale = 1 / tops[0].factor;
        RatioDivisor divisor;
        divisor.measure = Measure::sum;
        divisor.column = bottoms[0].column;
        divisor.scale = 1 / (bottoms[0].factor * amount);
        divisor.unit = bottom_text;
        reading.divisor = divisor;
        use_rate_name(text, vocabulary, at, tops[0].column, bottoms[0].column);
        text.use(at, next - at);
        return true;
    }
    return false;
}

}  // namespace

RatioReading read_ratio(QuestionText& text, const ColumnVocabulary& vocabulary) {
    RatioReading reading;
    if (read_unit_ratio(text, vocabulary, reading)) return reading;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!is_any(text, at, {"per"})) continue;
        std::size_t next = at + 1;
        if (is_any(text, next, {"the", "each", "every"})) ++next;
        auto averaged = averaging_word(text, at);
        bool records_before = at > 0 && names_records(text, at - 1, vocabulary);
        std::size_t length = 0;
        RatioDivisor divisor;
        if (names_records(text, next, vocabulary)) {
            length = 1;
        } else if (auto numeric = numeric_divisor(text, vocabulary, next); !numeric.columns.empty() || !numeric.problem.empty()) {
            reading.problem = numeric.problem;
            if (!reading.problem.empty()) return reading;
            if (numeric.columns.size() > 1) {
                reading.ask = which_column(text, vocabulary, numeric.columns, "divide by");
                return reading;
            }
            divisor.measure = Measure::sum;
            divisor.column = numeric.columns[0].column;
            divisor.scale = numeric.scale;
            divisor.unit = numeric.unit;
            length = numeric.length;
        } else if (auto unit = std::find_if(time_units.begin(), time_units.end(), [&](const auto& u) { return is_any(text, next, {u.first.c_str()}); });
                   unit != time_units.end()) {
            if (!averaged) continue;  // "orders per month": a breakdown by month
            divisor.grain = unit->second;
            length = 1;
        } else if (auto category = columns_of_kind(vocabulary, text, next, false); !category.empty()) {
            // "total amount per region", "average score per agent": a breakdown of the figure by the column
            if (averaged ? !records_before : !(records_before && !names_a_count_or_total(text))) continue;
            if (category.size() > 1) {
                reading.ask = which_column(text, vocabulary, category, averaged ? "average over" : "break down by");
                return reading;
            }
            std::string name = readable_column(vocabulary.source().columns[category[0].column]);
            if (!averaged) {
                std::string noun = text.tokens[at - 1].raw;
                Clarification clarification;
                clarification.question = "Do you mean the number of " + noun + " for each " + name + ", or the average number of " + noun +
                                         " per " + name + "?";
                clarification.options = {text.rewritten(at, next - at + category[0].length, "by " + name),
                                         text.rewritten(at - 1, next - at + 1 + category[0].length, "average " + noun + " per " + name)};
                reading.ask = clarification;
                return reading;
            }
            divisor.measure = Measure::count_distinct;
            divisor.column = category[0].column;
            length = category[0].length;
        } else {
            continue;
        }
        reading.divisor = divisor;
        text.use(at, next - at + length);
        if (averaged) text.use(averaged->first, averaged->second);
        if (records_before) {
            reading.counts_records = true;
            text.use(at - 1);
        }
        return reading;
    }
    return reading;
}

}  // namespace halvex
