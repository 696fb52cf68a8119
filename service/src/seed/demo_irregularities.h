#pragma once

#include "seed/demo_orders.h"

namespace halvex {

// Gives the demo orders the kind of irregularities real sales data has, so that the AI feed finds
// something worth showing. Changes values only: every order stays in its month, so the number of
// orders per month is unchanged. Deterministic, by row position:
//  - every third order goes to the key account "Summit Sports Ltd" (North), which makes it hold a large
//    share of revenue (customer and region concentration);
//  - every sixteenth order, from the eighth on, was entered without a region (about 6% of the rows);
//  - the middle order of the sixth month is one unusually large order: 120 × Expedition Pack 65L for
//    the same key account.
void add_demo_irregularities(Table& orders);

}  // namespace halvex
