#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvex {

// A table as a CSV import sees it: the header row and the data rows, every cell as text.
struct Table {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

// Twelve months of sales orders of a small outdoor-goods wholesaler, ending with the month before
// `now_ms`: dates, customers, regions, products, quantities, prices and amounts, with growth, a winter
// peak and a few irregularities (see add_demo_irregularities). The same `now_ms` month always gives
// the same table.
Table demo_orders(std::int64_t now_ms);

}  // namespace halvex
