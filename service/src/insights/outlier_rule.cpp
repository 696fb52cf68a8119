/*
 * Turns numbers that lie far from the rest of their column into findings. detect_outliers takes
 * one numeric column at a time, gathers its numbers with their row indexes, measures the spread as
 * the median distance from the median, and scores each number against that spread. The highest
 * scores become findings appended to the caller's list. Medians serve for both steps because a
 * single extreme value barely moves them, while it would shift a mean and inflate a standard
 * deviation.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "insights/insight_rules.h"

namespace halvex {

namespace {

constexpr std::size_t minimum_values = 10;
constexpr std::size_t minimum_distinct_values = 10;  // fewer: a code or price list rather than a measurement
constexpr double outlier_score = 3.5;
constexpr std::size_t findings_per_column = 3;

// Takes a copy, so sorting leaves the caller's list in its own order. The list must not be empty,
// or middle - 1 would wrap around; detect_outliers only passes lists of at least minimum_values
// numbers. An even count averages the two middle numbers.
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string severity_of(double score) {
    if (score >= 10) return "high";
    if (score >= 6) return "medium";
    return "low";
}

struct Outlier {
    std::size_t row;
    double value;
    double score;  // robust z-score: 0.6745 × distance from the median / median absolute deviation
};

}  // namespace

void detect_outliers(const DatasetSource& source, std::vector<Finding>& findings) {
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != DatasetValue::Kind::number) continue;
        std::vector<std::pair<std::size_t, double>> values;
        std::set<double> distinct;
        for (std::size_t row = 0; row < source.rows.size(); ++row) {
            const DatasetValue& value = source.rows[row][column];
            if (value.kind != DatasetValue::Kind::number) continue;
            // The row index is kept because skipped cells make a position in this list differ from
            // the row that row_label needs.
            values.emplace_back(row, value.number);
            distinct.insert(value.number);
        }
        if (values.size() < minimum_values || distinct.size() < minimum_distinct_values) continue;
        std::vector<double> numbers;
        for (const auto& [row, number] : values) numbers.push_back(number);
        double median = median_of(numbers);
        std::vector<double> deviations;
        for (double number : numbers) deviations.push_back(std::abs(number - median));
        double deviation = median_of(deviations);
        // The score divides by this. It is zero when more than half of the numbers are equal:
        // twelve zeros and the numbers 1 to 9 pass both minimums, yet their median deviation is 0.
        if (deviation == 0) continue;

        std::vector<Outlier> outliers;
        for (const auto& [row, number] : values) {
            // For the numbers 10 to 18 and 40, the median is 14.5 and the deviation 2.5, so 40
            // scores 0.6745 × 25.5 / 2.5 = 6.9 and becomes a medium finding, while 10 scores 1.2
            // and is passed over.
            double score = 0.6745 * std::abs(number - median) / deviation;
            if (score > outlier_score) outliers.push_back({row, number, score});
        }
        // Must precede the cut below, so that the strongest outliers survive it; equal scores stay
        // in row order.
        std::stable_sort(outliers.begin(), outliers.end(), [](const Outlier& a, const Outlier& b) { return a.score > b.score; });
        if (outliers.size() > findings_per_column) outliers.resize(findings_per_column);

        const std::string& name = source.columns[column];
        for (const Outlier& outlier : outliers) {
            std::string label = row_label(source, outlier.row);
            std::string direction = outlier.value > median ? "high" : "low";
            char score_text[32];
            std::snprintf(score_text, sizeof score_text, "%.1f", outlier.score);
            Finding finding = finding_about(source, "outlier", name + "=" + label);
            finding.severity = severity_of(outlier.score);
            finding.title = "Unusually " + direction + " " + name + " in " + source.name + ": " + number_text(outlier.value) + " (" + label + ")";
            char ratio_text[48] = "";
            // A zero median allows no ratio, so the text stays empty and the description simply
            // omits it.
            if (median != 0) std::snprintf(ratio_text, sizeof ratio_text, " (%.1f× the median)", outlier.value / median);
            std::string ratio = ratio_text;
            finding.description = label + " has " + name + " " + number_text(outlier.value) + ratio + ", while the median of the " +
                                  std::to_string(values.size()) + " records is " + number_text(median) + " and half of them lie within " +
                                  number_text(deviation) + " of it.";
            finding.recommended_actions = {
                "Open " + label + " and confirm that its " + name + " is correct",
                "If it is an entry error, correct it in the source system and import the data again",
                "If it is genuine, find out what drove it before it distorts totals and averages",
            };
            // The sentence below spells out the threshold as text, so a change to outlier_score
            // has to be repeated there.
            finding.evidence = {
                {"whyGenerated", name + " " + number_text(outlier.value) + " lies " + score_text +
                                     " robust standard deviations from the median " + number_text(median) + " (threshold 3.5)."},
                {"rule", "outlier"}, {"column", name}, {"record", label}, {"value", outlier.value}, {"median", median},
                {"medianAbsoluteDeviation", deviation}, {"robustZScore", outlier.score}, {"records", values.size()},
            };
            findings.push_back(std::move(finding));
        }
    }
}

}  // namespace halvex
