#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "storage/database.h"

namespace halvex {

// One document of a knowledge dataset.
struct KnowledgeDocument {
    std::string id;
    std::string user_id;
    std::string dataset_id;
    std::string name;
    std::string mime_type;
    std::int64_t byte_size = 0;
    std::string indexing_status;           // "completed" when its text is searchable, else "not_indexed"
    std::optional<std::int64_t> word_count;  // only for indexed documents
    std::int64_t created_at = 0;
};

// A document whose text matched a search, with how many of the search terms it holds.
struct KnowledgeMatch {
    std::string name;
    std::size_t matched_terms = 0;
};

struct KnowledgeLimits {
    std::size_t max_document_bytes = 10 * 1024 * 1024;
    std::size_t max_user_bytes = 100 * 1024 * 1024;
    std::size_t max_user_documents = 500;
};

// The 413 of a document over the size limit.
Error document_too_large(const KnowledgeLimits& limits);

// Knowledge documents: the files under one folder of the data folder, their metadata and extracted
// text in the database. A file is written (and synced) before its row, and its row removed before
// the file, so a crash never leaves a listed document without its file.
class KnowledgeStore {
public:
    KnowledgeStore(Database& database, std::filesystem::path folder, KnowledgeLimits limits = {})
        : m_database(database), m_folder(std::move(folder)), m_limits(limits) {}

    // Stores a document for the user; 413 when it or the user's total would pass the limits.
    Result<KnowledgeDocument> add(const std::string& user_id, const std::string& dataset_id, const std::string& name,
                                  const std::string& mime_type, const std::string& bytes);
    // Stores a document that stands for one outside source (such as one endpoint of an integration)
    // under that source's key: a document stored earlier under the same key in the dataset is
    // replaced, so pushing the source again updates it instead of adding a copy. The limits count the
    // new document in place of the one it replaces.
    Result<KnowledgeDocument> replace(const std::string& user_id, const std::string& dataset_id, const std::string& source_key,
                                      const std::string& name, const std::string& mime_type, const std::string& bytes);
    // The user's documents of a dataset, newest first.
    std::vector<KnowledgeDocument> list(const std::string& user_id, const std::string& dataset_id, std::size_t limit);
    // Removes a document of the user's dataset; 404 when there is none.
    Status remove(const std::string& user_id, const std::string& dataset_id, const std::string& document_id);
    // The user's indexed documents holding at least `min_terms` of the terms, best first (most terms,
    // then newest). Each term is looked up in the full-text index as plain words, in any letter case and
    // word form ("refunds" finds "refund"); query syntax in a term is never interpreted. At most 32
    // distinct terms are looked up.
    std::vector<KnowledgeMatch> search(const std::string& user_id, const std::vector<std::string>& terms,
                                       std::size_t min_terms, std::size_t limit);

    // The extracted text of the user's newest indexed document of this name, read from at most the first
    // `max_bytes` of its file, for quoting the passage an answer relies on; none without such a document.
    std::optional<std::string> text_of(const std::string& user_id, const std::string& name, std::size_t max_bytes = 256 * 1024);

    const KnowledgeLimits& limits() const { return m_limits; }

private:
    Result<KnowledgeDocument> store(const std::string& user_id, const std::string& dataset_id, const std::optional<std::string>& source_key,
                                    const std::string& name, const std::string& mime_type, const std::string& bytes);

    Database& m_database;
    std::filesystem::path m_folder;
    KnowledgeLimits m_limits;
};

}  // namespace halvex
