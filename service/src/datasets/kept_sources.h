#pragma once

#include <cstddef>
#include <string>

#include "datasets/kept_datasets.h"
#include "datasets/organisation_records.h"

namespace halvex {

// The most rows of a kept file the analyst reads into memory for a question; a larger file is answered
// from its stored records (its first rows), and the answer says so.
constexpr std::size_t max_kept_rows_in_memory = 100'000;

// Gives each source of `records` whose file is kept whole, and has at most `max_rows` rows, every row
// of its kept table, with the columns and kinds of the import; a kept file without stored records is
// added as a source of its own.
void load_kept_rows(OrganisationRecords& records, const KeptDatasets& kept, const std::string& organisation_id,
                    std::size_t max_rows = max_kept_rows_in_memory);

}  // namespace halvex
