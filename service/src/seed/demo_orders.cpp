/*
 * Generates twelve months of orders from a seeded random generator, oldest month first, and then
 * passes the table to add_demo_irregularities, which relies on the date order and header names set
 * up here. Only the UTC year and month of now_ms affect the result. The sequence of draws is part
 * of the outcome: one more or one fewer pick changes the data that follows it.
 */
#include "seed/demo_orders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <random>

#include "seed/demo_irregularities.h"

namespace halvex {

namespace {

struct Product {
    const char* name;
    const char* category;
    // Whole cents keep quantity times price exact; money turns them into text at the end.
    int unit_price_cents;
};

const std::array<Product, 8> products = {{
    {"Trail Runner Shoe", "Footwear", 8900},
    {"Alpine Hiking Boot", "Footwear", 14900},
    {"Storm Shell Jacket", "Outerwear", 19900},
    {"Merino Base Layer", "Apparel", 5900},
    {"Daypack 28L", "Packs", 7400},
    {"Expedition Pack 65L", "Packs", 22900},
    {"Camp Stove Mini", "Equipment", 4500},
    {"Trekking Poles (pair)", "Equipment", 6900},
}};

const std::array<std::pair<const char*, const char*>, 10> customers = {{
    {"Summit Sports Ltd", "North"},     {"Riverside Outdoor", "South"}, {"Peak & Valley Co", "West"},
    {"Coastline Adventures", "South"},  {"Northern Trails", "North"},   {"Basecamp Supplies", "East"},
    {"Urban Hikers", "East"},           {"Lakeside Rentals", "West"},   {"Ridge Line Retail", "North"},
    {"Wildwood Outfitters", "East"},
}};

// month runs from 1 to 12. By the leap rule 2024 and 2000 have a 29 February, 1900 does not.
int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The remainder is padded to two digits, so 7405 becomes "74.05" and 8900 "89.00". Meant for
// amounts that are not negative.
std::string money(long cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, cents % 100);
    return text;
}

}  // namespace

Table demo_orders(std::int64_t now_ms) {
    std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
    std::tm today{};
    gmtime_r(&seconds, &today);
    int year = today.tm_year + 1900;
    int month = today.tm_mon + 1;

    Table table{{"order_id", "order_date", "customer", "region", "product", "category", "quantity", "unit_price", "amount", "status"}, {}};
    std::mt19937 random(20240611u);  // fixed seed: the same demo data on every machine
    // Gives 0 to count - 1, so count must not be zero. The standard fixes the output of mt19937,
    // whereas the results of uniform_int_distribution may differ between libraries.
    auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    int order_number = 10001;
    for (int back = 12; back >= 1; --back) {
        // In March 2024, back = 12 gives month -9, which wraps to March 2023, and back = 3 gives
        // month 0, which wraps to December 2023.
        int y = year, m = month - back;
        while (m < 1) m += 12, --y;
        // Integer division raises this by one every second month, from 0 in the oldest to 5 in the
        // newest.
        int growth = (12 - back) / 2;
        int winter_peak = (m == 11 || m == 12) ? 4 : 0;
        // The oldest month has 17 to 19 orders outside the peak; a December as the newest month
        // has 26 to 28.
        int orders = 17 + growth + winter_peak + static_cast<int>(pick(3));
        std::vector<int> days;
        for (int index = 0; index < orders; ++index) days.push_back(1 + static_cast<int>(pick(static_cast<std::size_t>(days_in_month(y, m)))));
        // Sorted before numbers are given out, so order numbers rise with the dates and the rows
        // of a month stand in date order.
        std::sort(days.begin(), days.end());
        for (int day : days) {
            const Product& product = products[pick(products.size())];
            const auto& [customer, region] = customers[pick(customers.size())];
            // Products above 150.00 sell 1 to 6 at a time, the others 1 to 24; the boot at 149.00
            // still counts among the others.
            long quantity = 1 + static_cast<long>(pick(product.unit_price_cents > 15000 ? 6 : 24));
            char date[40];  // room for any int the format could print, so the compiler sees no truncation
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, day);
            // The cells have to follow the order of the headers above. About one order in 25 is
            // drawn as refunded.
            table.rows.push_back({"SO-" + std::to_string(order_number++), date, customer, region, product.name, product.category,
                                  std::to_string(quantity), money(product.unit_price_cents), money(quantity * product.unit_price_cents),
                                  pick(25) == 0 ? "Refunded" : "Completed"});
        }
    }
    add_demo_irregularities(table);
    return table;
}

}  // namespace halvex
