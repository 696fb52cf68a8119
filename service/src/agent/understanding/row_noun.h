#pragma once

#include <string>

#include "datasets/organisation_records.h"

namespace halvex {

// What one record of a source is called, in the singular: the plural noun of its name ("order" for
// sales_orders, "shipment" for "Shipments 2024.csv"), else the entity its identifier column names
// ("expense" for expense_id), else "record". Never a year, a file extension or a column value.
std::string row_noun(const DatasetSource& source);

// "order" -> "orders", "category" -> "categories", "box" -> "boxes".
std::string plural_noun(const std::string& noun);

}  // namespace halvex
