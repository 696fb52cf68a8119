#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "datasets/dataset_value.h"
#include "documents/document_store.h"
#include "settings/learned_word.h"
#include "settings/settings_store.h"

namespace halvex {

struct KeptTable;

// One data source of the organisation: the stored records of one integration endpoint or one
// imported file, as typed rows.
struct DatasetSource {
    std::string integration_id;
    std::string endpoint_id;
    std::string name;  // the configuration's name (or endpoint label), else the records' data type
    std::string type;  // the configuration's type ("csv", "excel", "sage", ...), else the records' source type
    bool configured = false;       // an integrations_config entry names it
    bool ai_feed_enabled = true;   // only an explicit false in the configuration turns it off
    std::vector<std::string> columns;                    // in the order the records first name them
    std::vector<DatasetValue::Kind> column_kinds;        // the most common kind of each column's present values
    std::vector<std::vector<DatasetValue>> rows;         // one value per column (missing where a record lacks it)
    std::size_t total_rows = 0;    // rows the source holds, counting those beyond the stored ones
    bool truncated = false;        // a summary document says only part of the rows were stored
    std::string last_synced_at;    // the newest record's synced_at
    std::vector<LearnedWord> learned_words;  // the organisation's own words for this source's columns and values

    // Set when the source's rows are kept in a table of the service's database (every row of an imported
    // file, or the stored records of an integration): questions run on that table in place, and `rows`
    // holds the rows they are read with (every row of a small table, else a sample).
    std::shared_ptr<const KeptTable> kept;

    // The rows figures are computed over: every kept row, else the rows held here.
    std::size_t record_count() const;
    // Whether figures cover only the stored part of a larger source.
    bool partial() const { return truncated || total_rows > record_count(); }

    // The index of the column with this name, or columns.size() when there is none.
    std::size_t column_index(const std::string& column) const;
};

// Sets each column's kind to the most common kind of its present values.
void settle_column_kinds(DatasetSource& source);

// Everything the organisation has imported, one source per (integration id, endpoint id) group of
// integration_data documents, in the order their records were first stored.
struct OrganisationRecords {
    std::vector<DatasetSource> sources;

    std::size_t stored_rows() const;
};

// The integrations_config list as the client reads it: the first candidate scope (user and
// organisation, then the user alone) whose value is an array, stored as JSON or as JSON text.
nlohmann::json integration_configs(SettingsStore& settings, const std::string& user_id, const std::string& organisation_id);

// The organisation's integration_data documents as sources, named by the documents alone.
OrganisationRecords read_stored_records(DocumentStore& documents, const std::string& organisation_id);
// Names and types each source after its integrations_config entry, when there is one.
void describe_sources(OrganisationRecords& records, const nlohmann::json& configs);

// Reads the organisation's stored records and joins them with the integrations_config entries the
// user can see (organisation scope first, then the user's own). The caller has established that
// `user_id` belongs to `organisation_id`.
OrganisationRecords read_organisation_records(DocumentStore& documents, SettingsStore& settings, const std::string& user_id,
                                              const std::string& organisation_id);

}  // namespace halvex
