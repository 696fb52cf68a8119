#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/service_client.h"

namespace halvex::test {

// A file's columns and rows as the Web UI streams them to /api/datasets.
struct ImportedFile {
    std::string name;  // the file's name, e.g. "sales.csv"
    nlohmann::json columns;  // [{"name", "kind"}]
    std::vector<nlohmann::json> rows;  // lists of cells
};

// The number as the analyst writes a whole number: digits grouped by thousands with commas ("20,000").
std::string with_thousands(long long value);

// One user's calls to the datasets API of one organisation.
class DatasetApi {
public:
    DatasetApi(const ServiceClient& client, const TestUser& user, std::string organisation)
        : m_client(client), m_user(user), m_organisation(std::move(organisation)) {}

    // POST /datasets/imports with the file's name, columns and row count; `extra` members are added.
    Reply start(const ImportedFile& file, const nlohmann::json& extra = nlohmann::json::object()) const;
    Reply send(const std::string& import_id, const nlohmann::json& rows) const;
    Reply finish(const std::string& import_id) const;
    Reply cancel(const std::string& import_id) const;
    // Starts, sends the rows in batches of `batch` and returns the finish's reply.
    Reply import_whole(const ImportedFile& file, const nlohmann::json& extra = nlohmann::json::object(), std::size_t batch = 5000) const;

    Reply list() const;
    Reply preview(const std::string& dataset_id, const std::string& limit = "") const;
    Reply remove(const std::string& dataset_id) const;
    // The dataset with this id in the list, or null.
    nlohmann::json listed(const std::string& dataset_id) const;
    // The source's integration_data records, through the account API.
    std::vector<nlohmann::json> records(const std::string& dataset_id) const;
    // The caller's integrations_config list within the organisation.
    nlohmann::json source_list() const;
    // The answer to a question in chat mode.
    std::string ask(const std::string& question) const;

    const std::string& organisation() const { return m_organisation; }

private:
    const ServiceClient& m_client;
    const TestUser& m_user;
    std::string m_organisation;
};

}  // namespace halvex::test
