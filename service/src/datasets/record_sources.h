#pragma once

#include <string>

#include "datasets/kept_datasets.h"
#include "datasets/organisation_records.h"

namespace halvex {

// The organisation's stored records as sources whose rows are kept in record tables, which questions
// then run on in place. When the organisation's newest tables carry its current record version they
// are used as they are, without reading a document; otherwise the documents are read once and written
// into new tables. Sources are named by their documents (see describe_sources).
OrganisationRecords read_record_sources(const KeptDatasets& kept, DocumentStore& documents, const std::string& organisation_id);

}  // namespace halvex
