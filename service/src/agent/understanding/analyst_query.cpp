/*
 * Converts an analyst query to JSON and back, so that a conversation can keep it and run it again
 * later. Writing replaces column indexes with column names and enums with fixed words; reading
 * looks both up again in the records as they are now. A lookup that fails on a column or divisor
 * raises a shared flag instead of returning at once, and the flag is checked at the end, so a
 * query that no longer fits its source is refused as a whole.
 */
#include "agent/understanding/analyst_query.h"

#include <array>
#include <cmath>

namespace halvex {

namespace {

// The three tables are indexed by the enum's numeric value, so their order must follow the
// declarations: "sum" stands at index 2 because Measure::sum is 2. A new enum member needs its
// word at the same place. Changing a word makes queries already kept under the old one unreadable
// or, for a grain, read as none.
const std::array<const char*, 12> measure_names = {"count",   "count_distinct", "sum",           "average",         "minimum",    "maximum",
                                                   "share",   "largest_record", "smallest_record", "latest_records", "percentile", "range"};
const std::array<const char*, 6> grain_names = {"none", "day", "week", "month", "quarter", "year"};
const std::array<const char*, 12> op_names = {"equals", "not_equals", "one_of",   "not_one_of", "greater",  "less",
                                              "at_least", "at_most",  "between", "contains",   "is_empty", "is_not_empty"};

// The position of the matching word is cast straight to the enum: "between" is found at index 8 of
// the operators and becomes FilterOp::between. Case matters, and a missing or non-string value
// gives none.
template <class Enum, std::size_t N>
std::optional<Enum> enum_named(const std::array<const char*, N>& names, const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i)
        if (value.get<std::string>() == names[i]) return static_cast<Enum>(i);
    return std::nullopt;
}

nlohmann::json period_json(const DatePeriod& period) {
    return {{"label", period.label},
            {"start", period.start_ms},
            {"end", period.end_ms},
            {"previousLabel", period.previous_label},
            {"previousStart", period.previous_start_ms},
            {"previousEnd", period.previous_end_ms}};
}

std::optional<DatePeriod> period_of(const nlohmann::json& json) {
    // Start and end must both be integers, so null, which stands for a query without a period,
    // ends here too. The previous span is optional and falls back to an empty label and zeros.
    if (!json.is_object() || !json.value("start", nlohmann::json()).is_number_integer() || !json.value("end", nlohmann::json()).is_number_integer())
        return std::nullopt;
    DatePeriod period;
    period.label = json.value("label", "");
    period.start_ms = json["start"].get<std::int64_t>();
    period.end_ms = json["end"].get<std::int64_t>();
    period.previous_label = json.value("previousLabel", "");
    period.previous_start_ms = json.value("previousStart", std::int64_t{0});
    period.previous_end_ms = json.value("previousEnd", std::int64_t{0});
    return period;
}

// The index of the named column, or none (also for a missing name).
std::optional<std::size_t> column_named(const DatasetSource& source, const nlohmann::json& name, bool& broken) {
    if (name.is_null()) return std::nullopt;
    // The column count serves as the "not found" index, both for a name the source lacks and for a
    // value that is not a string. The flag is only ever raised here, never cleared, so one flag
    // can gather the outcome of many lookups.
    std::size_t index = name.is_string() ? source.column_index(name.get<std::string>()) : source.columns.size();
    if (index == source.columns.size()) {
        broken = true;
        return std::nullopt;
    }
    return index;
}

// A kept unit conversion; queries kept before units were converted lack it. False for a factor that is
// not a positive finite number.
bool read_scale(const nlohmann::json& json, double& scale, std::string& unit) {
    // A missing factor reads as 1 and a missing unit as empty, which leaves the values
    // unconverted. The outputs are written only after both have passed the checks, so a refusal
    // leaves them as they were.
    const nlohmann::json factor = json.value("scale", nlohmann::json(1));
    const nlohmann::json name = json.value("unit", nlohmann::json(""));
    if (!factor.is_number() || !name.is_string() || !std::isfinite(factor.get<double>()) || factor.get<double>() <= 0) return false;
    scale = factor.get<double>();
    unit = name.get<std::string>();
    return true;
}

nlohmann::json divisor_json(const RatioDivisor& per, const DatasetSource& source) {
    return {{"measure", measure_names[static_cast<std::size_t>(per.measure)]},
            {"column", per.column ? nlohmann::json(source.columns[*per.column]) : nlohmann::json()},
            {"grain", grain_names[static_cast<std::size_t>(per.grain)]},
            {"scale", per.scale},
            {"unit", per.unit}};
}

// A kept divisor; none for null, and `broken` for one that no longer reads against the source.
std::optional<RatioDivisor> divisor_of(const nlohmann::json& json, const DatasetSource& source, bool& broken) {
    if (json.is_null()) return std::nullopt;
    auto measure = json.is_object() ? enum_named<Measure>(measure_names, json.value("measure", nlohmann::json())) : std::nullopt;
    // Only these three measures can divide. An average or a percentile is a valid measure
    // elsewhere but breaks the query here.
    if (!measure || (*measure != Measure::count && *measure != Measure::sum && *measure != Measure::count_distinct)) {
        broken = true;
        return std::nullopt;
    }
    RatioDivisor per;
    per.measure = *measure;
    per.column = column_named(source, json.value("column", nlohmann::json()), broken);
    per.grain = enum_named<TimeGrain>(grain_names, json.value("grain", nlohmann::json())).value_or(TimeGrain::none);
    if (!read_scale(json, per.scale, per.unit)) broken = true;
    // A count divides by records or by time buckets and needs no column; a sum or a distinct count
    // has nothing to work on without one. The divisor is still returned, and the caller must look
    // at the flag before using it.
    if (per.measure != Measure::count && !per.column) broken = true;
    return per;
}

}  // namespace

std::string measure_name(Measure measure) { return measure_names[static_cast<std::size_t>(measure)]; }
std::string grain_name(TimeGrain grain) { return grain_names[static_cast<std::size_t>(grain)]; }
std::string filter_op_name(FilterOp op) { return op_names[static_cast<std::size_t>(op)]; }

nlohmann::json query_to_json(const AnalystQuery& query, const DatasetSource& source) {
    // Names outlive a change in column order, which indexes would not: "region" is found again
    // even if it moves from index 2 to 5. The indexes in the query must belong to this source, as
    // they are used without a range check.
    auto column = [&source](const std::optional<std::size_t>& index) -> nlohmann::json {
        return index ? nlohmann::json(source.columns[*index]) : nlohmann::json();
    };
    nlohmann::json filters = nlohmann::json::array();
    for (const QueryFilter& filter : query.filters)
        filters.push_back({{"column", source.columns[filter.column]}, {"op", filter_op_name(filter.op)}, {"values", filter.values}, {"numbers", filter.numbers}});
    return {{"dataset", query.dataset},
            {"measure", measure_name(query.measure)},
            {"measureColumn", column(query.measure_column)},
            {"filters", filters},
            {"dateColumn", column(query.date_column)},
            {"period", query.period ? period_json(*query.period) : nlohmann::json()},
            {"groupBy", column(query.group_column)},
            {"grain", grain_name(query.grain)},
            {"ascending", query.ascending},
            {"limit", query.limit},
            {"compare", query.compare},
            {"comparePeriod", query.compare_period ? period_json(*query.compare_period) : nlohmann::json()},
            {"explainChange", query.explain_change},
            {"expectedDirection", query.expected_direction},
            {"percentile", query.percentile},
            {"per", query.per ? divisor_json(*query.per, source) : nlohmann::json()},
            {"within", column(query.within_column)},
            {"yearOverYear", query.year_over_year},
            {"scale", query.scale},
            {"unit", query.unit}};
}

std::optional<AnalystQuery> query_from_json(const nlohmann::json& json, const OrganisationRecords& records) {
    if (!json.is_object() || !json.value("dataset", nlohmann::json()).is_string()) return std::nullopt;
    const DatasetSource* source = nullptr;
    // The source is matched by its exact name. The loop does not stop at a match, so among sources
    // of equal name the last one is used.
    for (const DatasetSource& candidate : records.sources)
        if (candidate.name == json["dataset"].get<std::string>()) source = &candidate;
    if (!source) return std::nullopt;
    // Gathers failed column and divisor lookups from here to the end; a column that is simply null
    // does not raise it.
    bool broken = false;
    AnalystQuery query;
    query.dataset = source->name;
    auto measure = enum_named<Measure>(measure_names, json.value("measure", nlohmann::json()));
    if (!measure) return std::nullopt;
    query.measure = *measure;
    query.measure_column = column_named(*source, json.value("measureColumn", nlohmann::json()), broken);
    query.date_column = column_named(*source, json.value("dateColumn", nlohmann::json()), broken);
    query.group_column = column_named(*source, json.value("groupBy", nlohmann::json()), broken);
    query.period = period_of(json.value("period", nlohmann::json()));
    query.compare_period = period_of(json.value("comparePeriod", nlohmann::json()));
    // An unknown grain falls back to none, unlike an unknown measure, which ends the reading.
    query.grain = enum_named<TimeGrain>(grain_names, json.value("grain", nlohmann::json())).value_or(TimeGrain::none);
    query.ascending = json.value("ascending", false);
    query.limit = json.value("limit", std::size_t{0});
    query.compare = json.value("compare", false);
    query.explain_change = json.value("explainChange", false);
    query.expected_direction = json.value("expectedDirection", 0);
    // Queries kept before ratios, percentiles, rankings within groups and year-over-year lack these.
    const nlohmann::json percentile = json.value("percentile", nlohmann::json(50));
    // Both ends are allowed, so 0 and 100 pass while 100.5 refuses the whole query. A missing
    // value reads as 50.
    if (!percentile.is_number() || percentile.get<double>() < 0 || percentile.get<double>() > 100) return std::nullopt;
    query.percentile = percentile.get<double>();
    query.per = divisor_of(json.value("per", nlohmann::json()), *source, broken);
    query.within_column = column_named(*source, json.value("within", nlohmann::json()), broken);
    query.year_over_year = json.value("yearOverYear", false);
    if (!read_scale(json, query.scale, query.unit)) return std::nullopt;
    for (const nlohmann::json& item : json.value("filters", nlohmann::json::array())) {
        if (!item.is_object()) return std::nullopt;
        auto column = column_named(*source, item.value("column", nlohmann::json()), broken);
        auto op = enum_named<FilterOp>(op_names, item.value("op", nlohmann::json()));
        // A filter must have a column, so even a null one, which the flag would let through, is
        // refused here. Dropping the filter instead would silently widen the selection.
        if (!column || !op) return std::nullopt;
        QueryFilter filter{*column, *op, {}, {}};
        // Entries of the wrong type are left out of the lists and do not refuse the query.
        for (const auto& value : item.value("values", nlohmann::json::array()))
            if (value.is_string()) filter.values.push_back(value.get<std::string>());
        for (const auto& number : item.value("numbers", nlohmann::json::array()))
            if (number.is_number()) filter.numbers.push_back(number.get<double>());
        query.filters.push_back(std::move(filter));
    }
    // These parts count or compare along the calendar, so they need a date column: a kept "orders
    // per month" has the divisor grain month and is refused when dateColumn is null.
    bool needs_date = query.period || (query.per && query.per->grain != TimeGrain::none) || query.year_over_year;
    if (broken || (needs_date && !query.date_column)) return std::nullopt;
    return query;
}

}  // namespace halvex
