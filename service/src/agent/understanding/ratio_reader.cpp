#include "agent/understanding/ratio_reader.h"

#include <algorithm>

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

}  // namespace

RatioReading read_ratio(QuestionText& text, const ColumnVocabulary& vocabulary) {
    RatioReading reading;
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
        } else if (auto numeric = columns_of_kind(vocabulary, text, next, true); !numeric.empty()) {
            if (numeric.size() > 1) {
                reading.ask = which_column(text, vocabulary, numeric, "divide by");
                return reading;
            }
            divisor.measure = Measure::sum;
            divisor.column = numeric[0].column;
            length = numeric[0].length;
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
