/*
 * Overwrites cells of a finished orders table by row position, without adding, removing or
 * redating rows. One pass sets the key account and blanks some regions; after it, one order of the
 * sixth month is made very large. That order comes last, so its region is filled even if the first
 * pass blanked it.
 */
#include "seed/demo_irregularities.h"

#include <algorithm>
#include <string>

namespace halvex {

namespace {

// A name that is not in the headers gives headers.size(), which is no valid cell index, so the
// table must have every column asked for.
std::size_t column(const Table& table, const std::string& name) {
    return static_cast<std::size_t>(std::find(table.headers.begin(), table.headers.end(), name) - table.headers.begin());
}

}  // namespace

void add_demo_irregularities(Table& orders) {
    const std::size_t date = column(orders, "order_date"), customer = column(orders, "customer"), region = column(orders, "region"),
                      product = column(orders, "product"), category = column(orders, "category"), quantity = column(orders, "quantity"),
                      unit_price = column(orders, "unit_price"), amount = column(orders, "amount"), status = column(orders, "status");
    for (std::size_t row = 0; row < orders.rows.size(); ++row) {
        if (row % 3 == 0) {
            orders.rows[row][customer] = "Summit Sports Ltd";
            orders.rows[row][region] = "North";
        }
        // Runs after the key-account step and wins over it: row 39 meets both conditions and ends
        // as a Summit Sports order without a region.
        if (row % 16 == 7) orders.rows[row][region] = "";
    }

    // The rows of the sixth month (rows are in date order).
    std::vector<std::size_t> sixth_month;
    std::string month;
    int months_seen = 0;
    for (std::size_t row = 0; row < orders.rows.size(); ++row) {
        std::string this_month = orders.rows[row][date].substr(0, 7);
        // The first seven characters are year and month, such as "2024-06". Counting changes works
        // only while rows of one month stand together; the empty start value makes the first row
        // open month one.
        if (this_month != month) month = this_month, ++months_seen;
        if (months_seen == 6) sixth_month.push_back(row);
    }
    if (sixth_month.empty()) return;
    std::vector<std::string>& large = orders.rows[sixth_month[sixth_month.size() / 2]];
    large[customer] = "Summit Sports Ltd";
    large[region] = "North";
    large[product] = "Expedition Pack 65L";
    large[category] = "Packs";
    large[quantity] = "120";
    large[unit_price] = "229.00";
    // Has to equal quantity times unit price: 120 × 229.00 = 27480.00.
    large[amount] = "27480.00";
    large[status] = "Completed";
}

}  // namespace halvex
