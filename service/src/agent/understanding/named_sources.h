#pragma once

#include <string>
#include <vector>

#include "datasets/organisation_records.h"

namespace halvex {

// The sources a question names, in the order it names them: by the source's name as stored
// ("sales_orders"), read ("sales orders") or as the file it came from ("expenses.csv" names
// "expenses"), compared without letter case and only as whole words.
std::vector<const DatasetSource*> named_sources(const std::string& question, const OrganisationRecords& records);

}  // namespace halvex
