/*
 * Looks in each text column for one value that holds an outsized part of the source. Rows are
 * weighed by the absolute value of the source's measure column, or count as 1 each when there is
 * none. The weights are summed per distinct value and ranked, and the leader is tested against a
 * fixed share and against an even split. A column yields at most one finding, about its leader.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "insights/insight_rules.h"

namespace halvex {

namespace {

constexpr std::size_t minimum_values = 10;
constexpr std::size_t minimum_categories = 3;
constexpr std::size_t maximum_categories = 50;
constexpr double minimum_share = 0.35;

// Expects a share that already passed minimum_share, so "low" covers 35% up to 40%.
std::string severity_of(double share) {
    if (share >= 0.5) return "high";
    if (share >= 0.4) return "medium";
    return "low";
}

}  // namespace

// Absolute values keep credits and debits from cancelling out: 100 and -100 weigh 200, not 0. On a
// tie the leftmost column wins.
std::optional<std::size_t> measure_column(const DatasetSource& source) {
    std::optional<std::size_t> best;
    // Starting below zero lets a numeric column whose cells are all zero or empty still be chosen.
    double best_total = -1;
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != DatasetValue::Kind::number) continue;
        double total = 0;
        for (const auto& row : source.rows)
            if (row[column].kind == DatasetValue::Kind::number) total += std::abs(row[column].number);
        if (total > best_total) best_total = total, best = column;
    }
    return best;
}

void detect_concentration(const DatasetSource& source, std::vector<Finding>& findings) {
    std::optional<std::size_t> measure = measure_column(source);
    std::string weighed_by = measure ? source.columns[*measure] : "records";
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != DatasetValue::Kind::text) continue;
        std::map<std::string, double> weight;
        std::size_t values = 0;
        double total = 0;
        for (const auto& row : source.rows) {
            if (row[column].kind != DatasetValue::Kind::text) continue;
            double amount = 1;
            if (measure) {
                // A row without a number in the measure is left out of the weights and of the
                // value count, so the thresholds apply only to rows that really contribute.
                if (row[*measure].kind != DatasetValue::Kind::number) continue;
                amount = std::abs(row[*measure].number);
            }
            weight[row[column].text] += amount;
            total += amount;
            ++values;
        }
        // Identifiers and free text have many distinct values; they are not categories.
        if (values < minimum_values || total <= 0 || weight.size() < minimum_categories || weight.size() > maximum_categories ||
            weight.size() * 2 > values)
            continue;
        // The map hands over its entries sorted by name and the sort is stable, so equal weights
        // rank alphabetically and the same records name the same leader. At least three categories
        // are present here, which is what makes ranked[1] valid below.
        std::vector<std::pair<std::string, double>> ranked(weight.begin(), weight.end());
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        double share = ranked[0].second / total;
        double even_share = 1.0 / static_cast<double>(weight.size());
        // The even-share test decides for small category counts: with 3 categories the leader
        // needs about 67%, with 4 it needs 50%, with 5 it needs 40%. From 6 on, twice an even
        // share is at most 33.3% and the fixed 35% decides.
        if (share < minimum_share || share < 2 * even_share) continue;

        const std::string& name = source.columns[column];
        const std::string& top = ranked[0].first;
        double runner_up_share = ranked[1].second / total;
        // The leading value is part of the subject, so a new leader in the same column gives a new
        // fingerprint, while a changed share of the same leader does not.
        Finding finding = finding_about(source, "concentration", name + "=" + top);
        finding.severity = severity_of(share);
        finding.title = top + " accounts for " + percent_text(share) + " of " + weighed_by + " in " + source.name;
        finding.description = top + " holds " + number_text(ranked[0].second) + " of the " + number_text(total) + " total " + weighed_by +
                              " (" + percent_text(share) + ") across " + std::to_string(weight.size()) + " " + name +
                              " values, where an even split would give each " + percent_text(even_share) + ". The next largest, " +
                              ranked[1].first + ", holds " + percent_text(runner_up_share) + ".";
        finding.recommended_actions = {
            "Review how much of the business depends on " + top,
            "Compare " + top + "'s share month by month to see whether it is growing",
            "Check that " + name + " is recorded consistently, with no duplicates under different spellings",
        };
        finding.evidence = {
            {"whyGenerated", top + " holds " + percent_text(share) + " of " + weighed_by + ", more than 35% and more than twice an even share of " +
                                 percent_text(even_share) + "."},
            {"rule", "concentration"}, {"column", name}, {"value", top}, {"measure", weighed_by}, {"valueTotal", ranked[0].second},
            {"total", total}, {"share", share}, {"categories", weight.size()}, {"runnerUp", ranked[1].first}, {"runnerUpShare", runner_up_share},
        };
        findings.push_back(std::move(finding));
    }
}

}  // namespace halvex
