#pragma once

#include <string>

#include "datasets/kept_datasets.h"
#include "datasets/organisation_records.h"

namespace halvex {

// Points each source of `records` whose file is kept whole at its kept table, which questions then run
// on in place over every row, with the columns and kinds of the import and the rows the analyst reads
// questions with; a kept file without stored records is added as a source of its own.
// Points `source` at a kept table: its columns and kinds, the rows the analyst reads questions with, and
// every row of the table as its records.
void attach_kept_table(DatasetSource& source, const KeptDatasets& kept, const KeptDataset& dataset);

void attach_kept_tables(OrganisationRecords& records, const KeptDatasets& kept, const std::string& organisation_id);

}  // namespace halvex
