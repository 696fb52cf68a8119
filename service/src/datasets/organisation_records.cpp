/*
 * Rebuilds an organisation's datasets from stored integration documents, most of which carry one
 * row each as JSON text. Documents are read page by page and grouped by integration and endpoint
 * into SourceBuilders; once all pages are read, finish turns each group into a DatasetSource with
 * a common column list. The user's integration settings are applied last, giving sources their
 * configured names, types and feed switch.
 */
#include "datasets/organisation_records.h"

#include <algorithm>
#include <map>

#include "core/json_depth.h"

namespace halvex {

namespace {

// read_stored_records takes a page shorter than this as the last one, so it must be a size that a
// query can return in full.
constexpr std::size_t page_size = DocumentQuery::max_limit;
const char* row_index_member = "_rowIndex";
const char* total_rows_member = "_totalRows";

}  // namespace

nlohmann::json integration_configs(SettingsStore& settings, const std::string& user_id, const std::string& organisation_id) {
    SettingsReader reader{user_id, {organisation_id}};
    // Tried in order: the user's settings for this organisation come before those looked up
    // without one.
    std::vector<SettingsFilter> candidates = {
        {user_id, organisation_id, "integrations_config", std::nullopt, 1},
        {user_id, std::nullopt, "integrations_config", std::nullopt, 1},
    };
    for (const SettingsFilter& filter : candidates) {
        for (const SettingRecord& record : settings.list(filter, reader)) {
            nlohmann::json value = parse_outside_json(record.value_json);
            // The value may be JSON text wrapped in a JSON string, which needs a second parse to
            // reach the array.
            if (value.is_string()) value = parse_outside_json(value.get<std::string>());
            // The first array wins, even an empty one; other values are passed over for the next
            // record or filter.
            if (value.is_array()) return value;
        }
    }
    return nlohmann::json::array();
}

namespace {

std::string text_of(const nlohmann::json& object, const char* name) {
    auto member = object.find(name);
    // A missing member and one that is not a string both read as empty, so callers need only one
    // check.
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

// Names the source after its configuration entry (or that entry's endpoint) when there is one.
void describe_source(DatasetSource& source, const nlohmann::json& configs) {
    for (const nlohmann::json& config : configs) {
        if (!config.is_object() || text_of(config, "id") != source.integration_id) continue;
        source.configured = true;
        // Only an explicit false switches the feed off; a missing member or another value leaves
        // it on.
        source.ai_feed_enabled = !(config.contains("ai_feed_enabled") && config["ai_feed_enabled"] == false);
        // Empty settings keep the name and type taken from the documents.
        if (!text_of(config, "name").empty()) source.name = text_of(config, "name");
        if (!text_of(config, "type").empty()) source.type = text_of(config, "type");
        if (config.contains("endpoints") && config["endpoints"].is_array())
            for (const nlohmann::json& endpoint : config["endpoints"])
                if (endpoint.is_object() && text_of(endpoint, "id") == source.endpoint_id && !text_of(endpoint, "label").empty())
                    source.name = text_of(endpoint, "label");
        // Only the first entry with the source's id counts. The endpoint label is applied after
        // the entry's name and so replaces it.
        return;
    }
}

// A source while its documents are read: rows keyed by column name, ordered by their row index.
struct SourceBuilder {
    DatasetSource source;
    // The row index is kept beside each row because documents may arrive in another order; finish
    // sorts by it.
    std::vector<std::pair<std::int64_t, nlohmann::ordered_json>> records;

    void add_column(const std::string& name) {
        // column_index answers the column count for an unknown name, so a name is added once, at
        // the place it was first seen.
        if (source.column_index(name) == source.columns.size()) source.columns.push_back(name);
    }

    void add(const nlohmann::json& document_data, std::int64_t stored_order) {
        std::string synced_at = text_of(document_data, "synced_at");
        // Compared as text, which follows time only while the stamps share one sortable format.
        // Taken before the row is parsed, so a document without a usable row still counts.
        if (synced_at > source.last_synced_at) source.last_synced_at = synced_at;
        // Ordered, so that columns keep the order of the file's header row.
        auto raw = parse_outside_json<nlohmann::ordered_json>(text_of(document_data, "raw_data"));
        if (!raw.is_object()) return;
        // Such a document describes a file cut short and holds no row: it gives the full row count
        // and the headers, then stops before the row handling.
        if (raw.contains("truncated") && raw["truncated"] == true && raw.contains("totalRows")) {
            source.truncated = true;
            if (raw["totalRows"].is_number_unsigned()) source.total_rows = std::max(source.total_rows, raw["totalRows"].get<std::size_t>());
            if (raw.contains("headers") && raw["headers"].is_array())
                for (const auto& header : raw["headers"])
                    if (header.is_string()) add_column(header.get<std::string>());
            return;
        }
        // A row without an integer index falls back to its place in the overall reading order.
        std::int64_t order = raw.contains(row_index_member) && raw[row_index_member].is_number_integer()
                                 ? raw[row_index_member].get<std::int64_t>()
                                 : stored_order;
        if (raw.contains(total_rows_member) && raw[total_rows_member].is_number_unsigned())
            source.total_rows = std::max(source.total_rows, raw[total_rows_member].get<std::size_t>());
        // Both members are bookkeeping and would otherwise turn into columns in finish.
        raw.erase(row_index_member);
        raw.erase(total_rows_member);
        records.emplace_back(order, std::move(raw));
    }

    DatasetSource finish() {
        // Stable, so that rows with equal indexes stay in reading order: indexes 2, 0, 0 put the
        // two zeros first, as they were read.
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // All names are gathered before a row is built, so that rows share one width. Rows with A,
        // B and then A, C give columns A, B, C, and the second row has a default value under B.
        for (const auto& [order, raw] : records)
            for (const auto& [name, value] : raw.items()) add_column(name);
        for (const auto& [order, raw] : records) {
            std::vector<DatasetValue> row(source.columns.size());
            for (std::size_t column = 0; column < source.columns.size(); ++column) {
                auto member = raw.find(source.columns[column]);
                if (member != raw.end()) row[column] = dataset_value_of(nlohmann::json(*member));
            }
            source.rows.push_back(std::move(row));
        }
        // Runs once the rows are filled, as it works on the source as a whole.
        settle_column_kinds(source);
        // A declared total may be missing or too low; the total is never less than the rows held.
        source.total_rows = std::max(source.total_rows, source.rows.size());
        // The source is a member, so a plain return would copy it. The builder is spent
        // afterwards, and finish may be called only once.
        return std::move(source);
    }
};

}  // namespace

OrganisationRecords read_stored_records(DocumentStore& documents, const std::string& organisation_id) {
    OwnerScope scope{"organisation_id", {organisation_id}};
    std::vector<SourceBuilder> builders;
    // Holds positions rather than pointers, because builders move when the vector grows.
    std::map<std::string, std::size_t> builder_of_group;
    std::int64_t stored_order = 0;
    for (std::size_t offset = 0;; offset += page_size) {
        DocumentQuery query;
        query.limit = page_size;
        query.offset = offset;
        DocumentPage page = documents.list("integration_data", query, scope);
        for (const Document& document : page.documents) {
            std::string integration_id = text_of(document.data, "integration_id");
            std::string endpoint_id = text_of(document.data, "endpoint_id");
            // The new builder's position is the vector's current size. Integration "a1" with
            // endpoint "e2" has the key "a1::e2", and later documents with that key find the same
            // builder.
            auto [group, inserted] = builder_of_group.try_emplace(integration_id + "::" + endpoint_id, builders.size());
            if (inserted) {
                SourceBuilder builder;
                builder.source.integration_id = integration_id;
                builder.source.endpoint_id = endpoint_id;
                std::string data_type = text_of(document.data, "data_type");
                // The first document of a group names the source: its data type, else the endpoint
                // id, else the integration id.
                builder.source.name = !data_type.empty() ? data_type : !endpoint_id.empty() ? endpoint_id : integration_id;
                builder.source.type = text_of(document.data, "source_type");
                builders.push_back(std::move(builder));
            }
            // Counted across all groups and pages, so it rises within each group too.
            builders[group->second].add(document.data, stored_order++);
        }
        // When the number of documents is an exact multiple of the page size, one more, empty page
        // is read before the loop ends.
        if (page.documents.size() < page_size) break;
    }
    OrganisationRecords records;
    for (SourceBuilder& builder : builders) records.sources.push_back(builder.finish());
    return records;
}

void describe_sources(OrganisationRecords& records, const nlohmann::json& configs) {
    for (DatasetSource& source : records.sources) describe_source(source, configs);
}

OrganisationRecords read_organisation_records(DocumentStore& documents, SettingsStore& settings, const std::string& user_id,
                                              const std::string& organisation_id) {
    OrganisationRecords records = read_stored_records(documents, organisation_id);
    // Needs the sources' integration and endpoint ids, so it follows the reading of the documents.
    describe_sources(records, integration_configs(settings, user_id, organisation_id));
    return records;
}

}  // namespace halvex
