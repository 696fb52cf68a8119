/*
 * Presents datasets from two places as one catalogue: those held by KeptDatasets, and
 * integration_data documents grouped by their integration_id. Listing, preview and lookup ask the
 * kept sets first, so an id found in both places is served from the kept copy. For documents, one
 * grouped query totals the sources, and a small sample of records then names the columns and
 * settles their kinds. The configs supply a source's name and type where they have them.
 */
#include "datasets/dataset_catalogue.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/clock.h"
#include "core/json_body.h"
#include "core/json_depth.h"

namespace halvex {

namespace {

// Records read per source to name its columns and their kinds, and at most to preview.
constexpr std::size_t sampled_records = 50;
// Bookkeeping keys inside the raw rows, which must not show up as columns.
const std::set<std::string> row_markers = {"_rowIndex", "_totalRows"};

// A source made of stored records, as totalled by one grouped read.
struct RecordSource {
    std::string id;
    std::size_t records = 0;        // records other than the summary
    std::size_t summary_total = 0;  // the rows the summary record says the file had
    std::string synced_at;
};

// Totals the organisation's document sources, in the order in which their first records were
// stored.
std::vector<RecordSource> record_sources(Connection& connection, const std::string& organisation_id) {
    // A record is a summary when its raw JSON has truncated set. Raw data that is missing or not
    // valid JSON falls to 0 through COALESCE and counts as an ordinary record. MAX(synced)
    // compares stored text, so it finds the latest time only if the stamps sort as text.
    Statement rows = connection.prepare(
        "WITH records AS (SELECT json_extract(data, '$.integration_id') AS source, json_extract(data, '$.raw_data') AS raw, "
        "json_extract(data, '$.synced_at') AS synced, seq FROM documents "
        "WHERE collection = 'integration_data' AND json_extract(data, '$.organisation_id') = ?), "
        "marked AS (SELECT source, raw, synced, seq, COALESCE(CASE WHEN json_valid(raw) THEN json_extract(raw, '$.truncated') = 1 END, 0) AS summary "
        "FROM records) "
        "SELECT source, SUM(NOT summary), MAX(CASE WHEN summary THEN json_extract(raw, '$.totalRows') END), MAX(synced) "
        "FROM marked WHERE source IS NOT NULL GROUP BY source ORDER BY MIN(seq)");
    rows.add(organisation_id);
    std::vector<RecordSource> sources;
    // Clamped at zero, because a negative total would become a huge size_t.
    while (rows.step())
        sources.push_back({rows.text(0), static_cast<std::size_t>(rows.integer(1)), static_cast<std::size_t>(std::max<std::int64_t>(0, rows.integer(2))),
                           rows.text(3)});
    return sources;
}

// The first records of a source: their raw rows (the summary's headers first fix the column order).
struct SampledRecords {
    std::string data_type;
    std::string source_type;
    std::vector<std::string> columns;
    std::vector<nlohmann::ordered_json> rows;
};

SampledRecords sample_records(Connection& connection, const std::string& organisation_id, const std::string& integration_id, std::size_t limit) {
    Statement rows = connection.prepare(
        "SELECT json_extract(data, '$.raw_data'), json_extract(data, '$.data_type'), json_extract(data, '$.source_type') FROM documents "
        "WHERE collection = 'integration_data' AND json_extract(data, '$.organisation_id') = ? AND json_extract(data, '$.integration_id') = ? "
        "ORDER BY seq LIMIT ?");
    // One more than the limit leaves room for the summary record, which yields no row.
    rows.add(organisation_id).add(integration_id).add(static_cast<std::int64_t>(limit + 1));
    SampledRecords sampled;
    // Keeps columns in the order first seen, without duplicates. The linear search is cheap for
    // the width of a table.
    auto add_column = [&sampled](const std::string& name) {
        if (!row_markers.count(name) && std::find(sampled.columns.begin(), sampled.columns.end(), name) == sampled.columns.end())
            sampled.columns.push_back(name);
    };
    while (rows.step()) {
        // Both types come from the same record, the first one with a data_type.
        if (sampled.data_type.empty()) sampled.data_type = rows.text(1), sampled.source_type = rows.text(2);
        // ordered_json keeps keys as they were written; plain json would sort the columns by name.
        auto raw = parse_outside_json<nlohmann::ordered_json>(rows.text(0));
        // Covers discarded text as well as arrays and plain values. Such records still count in
        // the source's total but give no row.
        if (!raw.is_object()) continue;
        if (raw.contains("truncated") && raw["truncated"] == true) {
            if (raw.contains("headers") && raw["headers"].is_array())
                for (const auto& header : raw["headers"])
                    if (header.is_string()) add_column(header.get<std::string>());
            continue;
        }
        // Goes on reading instead of stopping, since the last record fetched may be the summary
        // with its headers.
        if (sampled.rows.size() == limit) continue;
        for (const auto& [name, value] : raw.items()) add_column(name);
        sampled.rows.push_back(std::move(raw));
    }
    return sampled;
}

// Picks the kind that occurs most among the sampled values of a column; missing and null members
// have no vote.
std::string kind_of(const std::vector<nlohmann::ordered_json>& rows, const std::string& column) {
    std::map<std::string, std::size_t> counts;
    for (const auto& row : rows) {
        auto member = row.find(column);
        if (member == row.end() || member->is_null()) continue;
        // Counted before the conversion, so a true or false is not tallied under whatever kind
        // dataset_value_of would give it.
        if (member->is_boolean()) {
            ++counts["boolean"];
            continue;
        }
        DatasetValue value = dataset_value_of(nlohmann::json(*member));
        if (value.kind == DatasetValue::Kind::number) ++counts["number"];
        else if (value.kind == DatasetValue::Kind::date) ++counts["date"];
        else if (value.present()) ++counts["text"];
    }
    // Stays "text" when no row has a value. On a tie the first kind in alphabetical order wins, as
    // the map is sorted and the test is strict: 3 numbers and 3 texts give "number".
    std::string kind = "text";
    std::size_t best = 0;
    for (const auto& [candidate, count] : counts)
        if (count > best) best = count, kind = candidate;
    return kind;
}

// Returns a pointer into `configs`, valid only while the caller keeps that value alive and
// unchanged.
const nlohmann::json* config_of(const nlohmann::json& configs, const std::string& id) {
    for (const nlohmann::json& config : configs)
        if (config.is_object() && text_member(config, "id") == id) return &config;
    return nullptr;
}

// Accepts a null object, so a source without a config reads as having empty text and the fallbacks
// in record_listing apply.
std::string member_text(const nlohmann::json* object, const char* name) {
    if (!object) return "";
    auto member = object->find(name);
    return member != object->end() && member->is_string() ? member->get<std::string>() : "";
}

DatasetListing kept_listing(const KeptDataset& dataset) {
    return {dataset.dataset_id, dataset.name, dataset.type, dataset.rows, dataset.columns, iso8601(dataset.imported_at), true};
}

// Builds a source's listing from its totals, its config and a sample; costs one more query per
// source.
DatasetListing record_listing(Connection& connection, const RecordSource& source, const nlohmann::json& configs, const std::string& organisation_id) {
    SampledRecords sampled = sample_records(connection, organisation_id, source.id, sampled_records);
    const nlohmann::json* config = config_of(configs, source.id);
    DatasetListing listing;
    listing.id = source.id;
    listing.name = member_text(config, "name");
    // Name from the config, else the records' data_type, else the bare id, so the name is not left
    // blank while an id exists.
    if (listing.name.empty()) listing.name = !sampled.data_type.empty() ? sampled.data_type : source.id;
    listing.type = member_text(config, "type");
    if (listing.type.empty()) listing.type = sampled.source_type;
    // A truncated file has fewer records stored than rows: 100 records with a summary saying 5000
    // list as 5000. Without a summary the record count stands.
    listing.rows = std::max(source.records, source.summary_total);
    // Kinds come from the sampled rows alone, so a column known only from the summary's headers is
    // listed as "text".
    for (const std::string& column : sampled.columns) listing.columns.push_back({column, kind_of(sampled.rows, column)});
    listing.imported_at = source.synced_at;
    return listing;
}

// Missing and null both become null. Arrays and objects are written out as JSON text, so a cell
// holds a plain value.
nlohmann::json record_cell(const nlohmann::ordered_json& row, const std::string& column) {
    auto member = row.find(column);
    if (member == row.end() || member->is_null()) return nullptr;
    if (member->is_string() || member->is_number() || member->is_boolean()) return nlohmann::json(*member);
    return member->dump();
}

// Everything present that is not a number, dates included, goes out as its text.
nlohmann::json kept_cell_json(const DatasetValue& value) {
    if (!value.present()) return nullptr;
    if (value.kind == DatasetValue::Kind::number) return value.number;
    return value.text;
}

}  // namespace

std::vector<DatasetListing> list_datasets(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id) {
    std::vector<DatasetListing> listings;
    // Ids already listed from the kept sets, so that their document sources are skipped below.
    std::set<std::string> listed;
    for (const KeptDataset& dataset : kept.list(organisation_id)) {
        listings.push_back(kept_listing(dataset));
        listed.insert(dataset.dataset_id);
    }
    Connection connection = kept.database().connect();
    for (const RecordSource& source : record_sources(connection, organisation_id))
        if (!listed.count(source.id)) listings.push_back(record_listing(connection, source, configs, organisation_id));
    return listings;
}

// Returns the columns, the total and up to `limit` rows, or nothing when neither place knows the
// id. Each row is an array of cells in column order.
std::optional<DatasetPreview> preview_dataset(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id,
                                              const std::string& dataset_id, std::size_t limit) {
    DatasetPreview preview;
    if (auto dataset = kept.find(organisation_id, dataset_id)) {
        preview.columns = dataset->columns;
        preview.total_rows = dataset->rows;
        for (const auto& row : kept.first_rows(*dataset, limit)) {
            nlohmann::json cells = nlohmann::json::array();
            for (const DatasetValue& value : row) cells.push_back(kept_cell_json(value));
            preview.rows.push_back(std::move(cells));
        }
        return preview;
    }
    Connection connection = kept.database().connect();
    for (const RecordSource& source : record_sources(connection, organisation_id)) {
        if (source.id != dataset_id) continue;
        // The columns come from the listing's own sample, not from the rows previewed, so they are
        // the same for any `limit` and match what list_datasets shows.
        DatasetListing listing = record_listing(connection, source, configs, organisation_id);
        preview.columns = listing.columns;
        preview.total_rows = listing.rows;
        // A second read, because this sample is sized by `limit` rather than sampled_records.
        SampledRecords sampled = sample_records(connection, organisation_id, dataset_id, limit);
        for (const auto& row : sampled.rows) {
            nlohmann::json cells = nlohmann::json::array();
            // Goes by column rather than by the row's own keys, so each row has the same width,
            // with null where a key is absent.
            for (const KeptColumn& column : preview.columns) cells.push_back(record_cell(row, column.name));
            preview.rows.push_back(std::move(cells));
        }
        return preview;
    }
    return std::nullopt;
}

std::optional<DatasetListing> find_dataset(const KeptDatasets& kept, const nlohmann::json& configs, const std::string& organisation_id,
                                          const std::string& dataset_id) {
    if (auto dataset = kept.find(organisation_id, dataset_id)) return kept_listing(*dataset);
    Connection connection = kept.database().connect();
    // The totals are worked out for all of the organisation's sources, but records are sampled
    // just for the one that matches.
    for (const RecordSource& source : record_sources(connection, organisation_id))
        if (source.id == dataset_id) return record_listing(connection, source, configs, organisation_id);
    return std::nullopt;
}

// The shape sent to clients. "importedAt" is the import time for a kept set and the latest
// synced_at for a document source, and "kept" tells the two apart.
nlohmann::json dataset_json(const DatasetListing& listing) {
    return {{"id", listing.id}, {"name", listing.name}, {"type", listing.type}, {"rows", listing.rows},
            {"columns", kept_columns_json(listing.columns)}, {"importedAt", listing.imported_at}, {"kept", listing.kept}};
}

}  // namespace halvex
