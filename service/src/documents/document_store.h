#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/result.h"
#include "documents/document_query.h"
#include "storage/database.h"

namespace halvex {

struct Document {
    std::string collection;
    std::string id;
    nlohmann::json data;  // the attributes, without system members
    std::string created_by;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

struct DocumentPage {
    std::int64_t total = 0;  // every match, regardless of limit and offset
    std::vector<Document> documents;
};

// The rows a caller may see: those whose `attribute` equals one of `values` (none when empty).
struct OwnerScope {
    std::string attribute;
    std::vector<std::string> values;
};

// Schemaless documents of named collections, each a JSON object of attributes.
class DocumentStore {
public:
    explicit DocumentStore(Database& database) : m_database(database) {}

    DocumentPage list(const std::string& collection, const DocumentQuery& query, const OwnerScope& scope);
    std::optional<Document> get(const std::string& collection, const std::string& id, const OwnerScope& scope);
    // Fails with 409 document_already_exists when the id is taken in that collection.
    Result<Document> create(const std::string& collection, const std::string& id, const nlohmann::json& data,
                            const std::string& created_by);
    // Overwrites the attributes named in `changes`, keeps the others.
    Result<Document> update(const std::string& collection, const std::string& id, const nlohmann::json& changes);
    // Creates each (id, attributes) document or replaces the attributes of the one with that id, all in
    // one transaction; a replaced document keeps its creator and creation time.
    void put_all(const std::string& collection, const std::vector<std::pair<std::string, nlohmann::json>>& documents,
                 const std::string& created_by);

private:
    Database& m_database;
};

}  // namespace halvex
