/*
 * Compares the last finished month that has records with the calendar month directly before it.
 * Rows are grouped by the UTC month of one date column, and each month sums the measure column or,
 * without one, counts its rows. Both months need enough records and the earlier one a positive
 * total before the relative change is worked out. A source gives at most one finding.
 */
#include <array>
#include <cmath>
#include <map>

#include "core/clock.h"
#include "insights/insight_rules.h"

namespace halvex {

namespace {

// Applies to each of the two months; with fewer records a single row could swing the result.
constexpr std::size_t minimum_records_per_month = 5;
constexpr double minimum_change = 0.2;

// The sign is ignored, so a fall of 35% and a rise of 35% are both "medium".
std::string severity_of(double change) {
    if (std::abs(change) >= 0.5) return "high";
    if (std::abs(change) >= 0.3) return "medium";
    return "low";
}

// Expects "YYYY-MM" and returns the same form, zero-padded so that it can serve as a map key:
// "2024-01" gives "2023-12" and "2024-10" gives "2024-09".
std::string previous_month(const std::string& month) {
    int year = std::stoi(month.substr(0, 4)), number = std::stoi(month.substr(5, 2)) - 1;
    if (number == 0) number = 12, --year;
    return std::to_string(year) + (number < 10 ? "-0" : "-") + std::to_string(number);
}

// "2024-03" picks index 2 and gives "March 2024"; the month part must lie between 01 and 12.
std::string month_name(const std::string& month) {
    static const std::array<const char*, 12> names = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};
    return std::string(names[static_cast<std::size_t>(std::stoi(month.substr(5, 2)) - 1)]) + " " + month.substr(0, 4);
}

// The date column with the most dates.
std::optional<std::size_t> date_column(const DatasetSource& source) {
    // Stays empty when no date column holds a date. On equal counts the leftmost column wins,
    // because only a higher count replaces it.
    std::optional<std::size_t> best;
    std::size_t best_count = 0;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != DatasetValue::Kind::date) continue;
        std::size_t count = 0;
        for (const auto& row : source.rows) count += row[column].kind == DatasetValue::Kind::date;
        if (count > best_count) best_count = count, best = column;
    }
    return best;
}

// The record count is kept apart from the value because a row whose measure is not a number still
// counts as a record while adding nothing to the value.
struct MonthTotal {
    double value = 0;
    std::size_t records = 0;
};

}  // namespace

void detect_monthly_change(const DatasetSource& source, std::int64_t now_ms, std::vector<Finding>& findings) {
    std::optional<std::size_t> dates = date_column(source);
    if (!dates) return;
    std::optional<std::size_t> measure = measure_column(source);
    std::string measured = measure ? source.columns[*measure] : "records";
    std::string running_month = utc_month(now_ms);
    std::map<std::string, MonthTotal> months;
    for (const auto& row : source.rows) {
        if (row[*dates].kind != DatasetValue::Kind::date) continue;
        std::string month = utc_month(row[*dates].date_ms);
        // Zero-padded months compare as text in calendar order. This drops the running month,
        // whose total is still growing, and any date in the future.
        if (month >= running_month) continue;
        MonthTotal& total = months[month];
        ++total.records;
        // The measure is summed with its sign here, unlike in measure_column(), so refunds or
        // credits lower a month's total.
        if (!measure) total.value += 1;
        else if (row[*measure].kind == DatasetValue::Kind::number) total.value += row[*measure].number;
    }
    if (months.empty()) return;
    // The map is sorted by month, so its last key is the most recent one. When the data stops
    // early this can lie well before the month that has just ended.
    std::string latest = months.rbegin()->first;
    auto before = months.find(previous_month(latest));
    // A gap ends the check: with records in March and January but none in February, nothing is
    // compared.
    if (before == months.end()) return;
    const MonthTotal& now_total = months[latest];
    const MonthTotal& then_total = before->second;
    // A zero or negative base would make the division fail or turn the sign of the change around.
    if (now_total.records < minimum_records_per_month || then_total.records < minimum_records_per_month || then_total.value <= 0) return;
    // From 200 to 130 gives -0.35, reported as "fell 35.0%" with severity "medium".
    double change = (now_total.value - then_total.value) / then_total.value;
    if (std::abs(change) < minimum_change) return;

    std::string direction = change > 0 ? "rose" : "fell";
    std::string latest_name = month_name(latest), previous_name = month_name(before->first);
    std::string change_text = percent_text(std::abs(change));
    // The month is part of the subject, so a rerun over the same two months updates the known
    // finding, while the next finished month starts a new one.
    Finding finding = finding_about(source, "monthly_change", measured + "@" + latest);
    finding.severity = severity_of(change);
    finding.title = measured + " " + direction + " " + change_text + " in " + latest_name + " against " + previous_name + " (" + source.name + ")";
    finding.description = "In " + source.name + ", " + measured + " totalled " + number_text(now_total.value) + " in " + latest_name + " (" +
                          std::to_string(now_total.records) + " records) against " + number_text(then_total.value) + " in " + previous_name +
                          " (" + std::to_string(then_total.records) + " records), by " + source.columns[*dates] + ".";
    // Rows beyond the stored ones are not in the totals, so the text says how many the comparison
    // rests on.
    if (source.truncated)
        finding.description += " Only " + std::to_string(source.rows.size()) + " of " + std::to_string(source.total_rows) +
                               " records are stored, so later months may be missing.";
    finding.recommended_actions = {
        "Break " + latest_name + " down by customer, product or region to see where the change comes from",
        "Check whether " + latest_name + " is complete in the source data",
        change > 0 ? "Find out whether the increase is likely to last" : "Find out whether the decline continues into the current month",
    };
    finding.evidence = {
        {"whyGenerated", measured + " " + direction + " from " + number_text(then_total.value) + " to " + number_text(now_total.value) + " (" +
                             change_text + ") between the last two complete months; changes from 20% are reported."},
        {"rule", "monthly_change"}, {"measure", measured}, {"dateColumn", source.columns[*dates]}, {"latestMonth", latest},
        {"previousMonth", before->first}, {"latestValue", now_total.value}, {"previousValue", then_total.value},
        {"latestRecords", now_total.records}, {"previousRecords", then_total.records}, {"change", change},
    };
    findings.push_back(std::move(finding));
}

}  // namespace halvex
