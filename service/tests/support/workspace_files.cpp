/*
 * Puts tables into a running service as imported files and reads them back as plain text rows, so
 * a test can compare the two. import_file() saves the source's entry in integrations_config, then
 * posts its documents one by one; stored_records() fetches such documents by data_type and turns
 * them into the same Record shape that records_of() builds straight from a Table. A refused
 * request throws with the service's reply text.
 */
#include "support/workspace_files.h"

#include <stdexcept>

#include "core/clock.h"
#include "crypto/unique_id.h"
#include "seed/file_import_records.h"

namespace halvex::test {

namespace {

// The current integrations_config list of the user in `organisation_id`, empty when none is stored.
nlohmann::json current_configs(const ServiceClient& client, const TestUser& user, const std::string& organisation_id) {
    Reply listed = client.api("GET", "/settings?settingKey=integrations_config&organisationId=" + url_encode(organisation_id), user.jwt);
    if (listed.status != 200) throw std::runtime_error("reading integrations_config failed: " + listed.text);
    for (const auto& document : listed.body["documents"]) {
        const nlohmann::json& value = document["setting_value"];
        // The value may be the list itself or the list as JSON text. Parsing with exceptions off
        // turns broken text into a discarded value, which is no array, so the loop moves on to the
        // next document.
        nlohmann::json list = value.is_string() ? nlohmann::json::parse(value.get<std::string>(), nullptr, false) : value;
        if (list.is_array()) return list;
    }
    return nlohmann::json::array();
}

}  // namespace

std::string organisation_of(const ServiceClient& client, const TestUser& user) {
    Reply memberships = client.v1("GET", documents_path + "user_organisations/documents" +
                                             queries({{{"method", "equal"}, {"attribute", "user_id"}, {"values", {user.id}}}}),
                                  std::nullopt, user.session());
    if (memberships.status != 200 || memberships.body["documents"].empty())
        throw std::runtime_error("the user has no organisation: " + memberships.text);
    return memberships.body["documents"][0]["organisation_id"];
}

std::string import_file(const ServiceClient& client, const TestUser& user, const std::string& organisation_id,
                        const std::string& file_name, const Table& table) {
    std::string integration_id = "file_" + unique_id();
    FileImportRecords import = csv_import_records(file_name, table, integration_id, organisation_id, now_ms());
    // The setting is posted as one whole list, so the earlier entries are read and sent along with
    // the new one. An entry that already has the new id is left out, which keeps that id from
    // appearing twice.
    nlohmann::json configs = nlohmann::json::array({import.config_entry});
    for (const auto& entry : current_configs(client, user, organisation_id))
        if (entry.value("id", "") != integration_id) configs.push_back(entry);
    Reply saved = client.api("POST", "/settings", user.jwt,
                             nlohmann::json{{"userId", user.id}, {"organisationId", organisation_id}, {"settingKey", "integrations_config"},
                                            {"settingValue", configs}});
    if (saved.status != 200) throw std::runtime_error("saving integrations_config failed: " + saved.text);
    // A refusal here throws midway: the config entry and the rows already posted stay stored.
    for (const nlohmann::json& document : import.documents) {
        Reply stored = client.v1("POST", documents_path + "integration_data/documents",
                                 nlohmann::json{{"documentId", "unique()"}, {"data", document}}, user.session());
        if (stored.status != 201) throw std::runtime_error("storing a row of " + file_name + " failed: " + stored.text);
    }
    return integration_id;
}

std::vector<Record> stored_records(const ServiceClient& client, const TestUser& user, const std::string& source_name) {
    // At most 5000 documents are asked for and no order is requested, so rows come in the order
    // the service lists them.
    Reply listed = client.v1("GET", documents_path + "integration_data/documents" +
                                        queries({{{"method", "equal"}, {"attribute", "data_type"}, {"values", {source_name}}},
                                                 {{"method", "limit"}, {"values", {5000}}}}),
                             std::nullopt, user.session());
    if (listed.status != 200) throw std::runtime_error("reading the rows of " + source_name + " failed: " + listed.text);
    std::vector<Record> records;
    for (const auto& document : listed.body["documents"]) {
        nlohmann::json raw = nlohmann::json::parse(document.value("raw_data", ""), nullptr, false);
        if (!raw.is_object() || !raw.contains("_rowIndex")) continue;  // the summary of a long file
        Record record;
        // Keys with a leading underscore, such as _rowIndex, are not cells. Text is taken without
        // its JSON quotes and other values as JSON, so the number 12 becomes "12".
        for (const auto& [key, value] : raw.items())
            if (!key.empty() && key.front() != '_') record[key] = value.is_string() ? value.get<std::string>() : value.dump();
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<Record> records_of(const Table& table) {
    std::vector<Record> records;
    for (const auto& row : table.rows) {
        Record record;
        // A short row is filled up with empty text and cells past the last header are dropped:
        // headers A, B, C with cells 1, 2 give C as "". Of two equal headers the later column
        // wins.
        for (std::size_t column = 0; column < table.headers.size(); ++column)
            record[table.headers[column]] = column < row.size() ? row[column] : "";
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace halvex::test
