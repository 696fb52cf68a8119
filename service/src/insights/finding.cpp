/*
 * Helpers that give the rules a common identity for findings and a common wording for figures and
 * rows.
 */
#include "insights/finding.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "core/figure_format.h"

namespace halvex {

// Severity, texts and evidence stay empty for the rule to fill in. Rule "concentration" with
// subject "region=North" gives "concentration:<integration>/<endpoint>:region=North", so changing
// the subject format turns known findings into new ones.
Finding finding_about(const DatasetSource& source, const std::string& rule, const std::string& subject) {
    Finding finding;
    finding.fingerprint = rule + ":" + source.integration_id + "/" + source.endpoint_id + ":" + subject;
    finding.source_label = source.name;
    finding.verification_link = "/data-sources";
    return finding;
}

// One decimal, rounded: 0.1234 becomes "12.3%".
std::string percent_text(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", share * 100);
    return text;
}

std::string number_text(double value) { return grouped_number(value); }

std::string row_label(const DatasetSource& source, std::size_t row) { return row_label(source, source.rows[row], row); }

// Each call scans the stored rows again to find the identifying column; the label then takes its
// text from the row passed in.
std::string row_label(const DatasetSource& source, const std::vector<DatasetValue>& values_of_row, std::size_t row) {
    for (std::size_t column = 0; column < source.columns.size(); ++column) {
        if (source.column_kinds[column] != DatasetValue::Kind::text) continue;
        std::set<std::string> values;
        bool identifies = true;
        for (const auto& stored : source.rows) {
            const DatasetValue& value = stored[column];
            // insert() reports false for a value already seen, so one empty or repeated cell rules
            // the column out.
            if (!value.present() || !values.insert(value.text).second) {
                identifies = false;
                break;
            }
        }
        if (identifies) return source.columns[column] + " " + values_of_row[column].text;
    }
    // Row indexes start at 0, labels at 1.
    return "row " + std::to_string(row + 1);
}

}  // namespace halvex
