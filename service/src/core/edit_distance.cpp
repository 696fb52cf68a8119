/*
 * Computes edit distances with the usual dynamic-programming table, keeping two or three rows
 * instead of the whole grid. Row i holds the cost of turning the first i bytes of `a` into each
 * prefix of `b`. Bytes are compared, not characters, so one accented letter in UTF-8 can cost two
 * steps.
 */
#include "core/edit_distance.h"

#include <algorithm>
#include <vector>

namespace halvex {

std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    // The last swap left the finished row in `previous`. With an empty `a` that is still row 0,
    // giving b's length.
    return previous[b.size()];
}

std::size_t typing_distance(const std::string& a, const std::string& b) {
    // Three rows: a swap looks two characters back in both words.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // For "urgnet" and "urgent" this fires at i = j = 5: before[3] is 0, so the swap costs
            // 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace halvex
