#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "storage/database.h"

namespace halvex {

// Reads the text of a user's indexed knowledge document by its name (the newest of that name), from
// the file the knowledge store keeps under its folder, for quoting the passage an answer relies on.
class KnowledgeTextReader {
public:
    KnowledgeTextReader(Database& database, std::filesystem::path folder) : m_database(database), m_folder(std::move(folder)) {}

    // At most the first `max_bytes` of the file's text; none when the user has no such indexed document.
    std::optional<std::string> text_of(const std::string& user_id, const std::string& name, std::size_t max_bytes = 256 * 1024);

private:
    Database& m_database;
    std::filesystem::path m_folder;
};

}  // namespace halvex
