/*
 * Keeps knowledge documents as files named by their id, with one database row each for metadata
 * and searchable text. Adding and replacing share one path: write the file, check the user's
 * totals, then swap the rows in a single transaction. Searching counts index matches per document
 * and never opens a file. Quoting goes back to the file instead, because the text in the row is
 * lower-cased and cut to a maximum length.
 */
#include "knowledge/knowledge_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "agent/understanding/question_words.h"
#include "core/clock.h"
#include "crypto/unique_id.h"
#include "knowledge/full_text_phrase.h"
#include "knowledge/knowledge_text.h"

namespace halvex {

namespace {

// Searchable text kept per document; the file itself keeps everything.
constexpr std::size_t max_indexed_text = 1024 * 1024;
// Distinct terms looked up per search; further ones are left out.
constexpr std::size_t max_search_terms = 32;

// Writes the file under a temporary name, syncs it and renames it into place, mode 0600.
Status write_file_durably(const std::filesystem::path& path, const std::string& bytes) {
    // The partial file lies in the same folder as the target, so the rename swaps it in as one
    // step and a reader never sees a half-written document under the final name.
    std::filesystem::path partial = path;
    partial += ".part";
    int descriptor = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return internal_error("cannot store the knowledge document");
    std::size_t written = 0;
    // One write call may take fewer bytes than asked, so each round continues where the last one
    // stopped. An error or a zero count leaves written short of the size, which the check after
    // the loop turns into a failure.
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
    // The sync comes before the rename, so the final name is not given to bytes whose sync failed.
    // An empty document skips the loop and passes with 0 == 0.
    bool ok = written == bytes.size() && ::fsync(descriptor) == 0;
    ::close(descriptor);
    std::error_code error;
    if (ok) std::filesystem::rename(partial, path, error);
    if (!ok || error) {
        std::filesystem::remove(partial, error);
        return internal_error("cannot store the knowledge document");
    }
    return success();
}

KnowledgeDocument document_of(Statement& rows) {
    // Columns are read by position, in the order of the SELECT in list: word_count is 7 and
    // created_at is 8. A column added there must be matched here.
    KnowledgeDocument document{rows.text(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.integer(5), rows.text(6),
                               std::nullopt, rows.integer(8)};
    // A null count stays empty instead of becoming 0, which is the count of an indexed but blank
    // file.
    if (rows.optional_text(7)) document.word_count = rows.integer(7);
    return document;
}

}  // namespace

Error document_too_large(const KnowledgeLimits& limits) {
    // The division gives whole MiB, rounded down: the default of 10485760 bytes reads as 10.
    return Error{413, "storage_file_too_large", "The document is too large (at most " + std::to_string(limits.max_document_bytes / (1024 * 1024)) + " MiB)."};
}

Result<KnowledgeDocument> KnowledgeStore::add(const std::string& user_id, const std::string& dataset_id, const std::string& name,
                                              const std::string& mime_type, const std::string& bytes) {
    return store(user_id, dataset_id, std::nullopt, name, mime_type, bytes);
}

Result<KnowledgeDocument> KnowledgeStore::replace(const std::string& user_id, const std::string& dataset_id, const std::string& source_key,
                                                  const std::string& name, const std::string& mime_type, const std::string& bytes) {
    return store(user_id, dataset_id, source_key, name, mime_type, bytes);
}

Result<KnowledgeDocument> KnowledgeStore::store(const std::string& user_id, const std::string& dataset_id,
                                                const std::optional<std::string>& source_key, const std::string& name,
                                                const std::string& mime_type, const std::string& bytes) {
    // Refused before any text is extracted or written to disk; a document of exactly the limit
    // passes.
    if (bytes.size() > m_limits.max_document_bytes) return document_too_large(m_limits);
    std::optional<std::string> text = extract_knowledge_text(name, bytes);
    // A replacement gets a fresh id too, so its file does not overwrite the old one, which the old
    // row still needs until the commit.
    KnowledgeDocument document{unique_id(), user_id, dataset_id, name, mime_type, static_cast<std::int64_t>(bytes.size()),
                               text ? "completed" : "not_indexed", std::nullopt, now_ms()};
    // Counts the words of the whole text, even where the indexed part below is cut.
    if (text) document.word_count = count_words(*text);
    // The name is searchable too: a file called "Returns policy.md" is about returns.
    std::string indexed = text ? lower_case(name + "\n" + text->substr(0, max_indexed_text)) : "";

    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) return internal_error("cannot store the knowledge document");
    std::filesystem::path file = m_folder / document.id;
    Status stored = write_file_durably(file, bytes);
    if (!stored) return stored.error();

    Connection connection = m_database.connect();
    Transaction transaction(connection);
    // The document this one replaces, if any: its row goes in the same transaction, its file after.
    std::optional<std::string> replaced;
    if (source_key) {
        Statement existing = connection.prepare("SELECT id FROM knowledge_documents WHERE user_id = ? AND dataset_id = ? AND source_key = ?");
        existing.add(user_id).add(dataset_id).add(*source_key);
        if (existing.step()) replaced = existing.text(0);
    }
    // Without a replaced document the second parameter is null, and IS NOT null holds for every
    // stored id, so all the user's rows count; <> would yield null and count none. COALESCE covers
    // a user without documents, for whom SUM is null.
    Statement totals = connection.prepare(
        "SELECT COUNT(*), COALESCE(SUM(byte_size), 0) FROM knowledge_documents WHERE user_id = ? AND id IS NOT ?");
    totals.add(user_id).add(replaced);
    totals.step();
    // The new document is not in these totals yet, hence >= for the count but > for the size. With
    // the default limits, 499 other documents leave room for one more, and 95 MiB stored plus a
    // new 5 MiB just fits.
    bool too_many = static_cast<std::size_t>(totals.integer(0)) >= m_limits.max_user_documents;
    bool too_large = static_cast<std::size_t>(totals.integer(1)) + bytes.size() > m_limits.max_user_bytes;
    if (too_many || too_large) {
        // The transaction ends without a commit, so no row will name the new file and it is
        // removed.
        std::filesystem::remove(file, error);
        return Error{413, "storage_limit_exceeded",
                     too_many ? "The knowledge base is full (at most " + std::to_string(m_limits.max_user_documents) + " documents)."
                              : "The knowledge base is full (at most " + std::to_string(m_limits.max_user_bytes / (1024 * 1024)) + " MiB in all)."};
    }
    if (replaced) connection.prepare("DELETE FROM knowledge_documents WHERE id = ?").add(*replaced).run();
    Statement insert = connection.prepare(
        "INSERT INTO knowledge_documents (id, user_id, dataset_id, name, mime_type, byte_size, indexing_status, word_count, content, created_at, "
        "source_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.add(document.id).add(user_id).add(dataset_id).add(name).add(mime_type).add(document.byte_size).add(document.indexing_status);
    // The word count is the eighth parameter. The ones after it are bound by number, so their
    // places hold whichever branch runs.
    if (document.word_count) insert.add(*document.word_count);
    else insert.bind_null(8);
    insert.bind(9, indexed).bind(10, document.created_at).bind(11, source_key).run();
    transaction.commit();
    // Only after the commit: until then the old row still stands and needs its file. A failure to
    // remove it is ignored, since the new document is already stored.
    if (replaced) std::filesystem::remove(m_folder / *replaced, error);
    return document;
}

std::vector<KnowledgeDocument> KnowledgeStore::list(const std::string& user_id, const std::string& dataset_id, std::size_t limit) {
    Connection connection = m_database.connect();
    Statement rows = connection.prepare(
        "SELECT id, user_id, dataset_id, name, mime_type, byte_size, indexing_status, word_count, created_at "
        "FROM knowledge_documents WHERE user_id = ? AND dataset_id = ? ORDER BY seq DESC LIMIT ?");
    rows.add(user_id).add(dataset_id).add(static_cast<std::int64_t>(limit));
    std::vector<KnowledgeDocument> documents;
    while (rows.step()) documents.push_back(document_of(rows));
    return documents;
}

Status KnowledgeStore::remove(const std::string& user_id, const std::string& dataset_id, const std::string& document_id) {
    Connection connection = m_database.connect();
    connection.prepare("DELETE FROM knowledge_documents WHERE id = ? AND user_id = ? AND dataset_id = ?").add(document_id).add(user_id).add(dataset_id).run();
    // A document of another user or dataset matches no row, so it gets the same answer as an
    // unknown id and its file is not touched.
    if (connection.changes() == 0) return not_found("The knowledge document could not be found.", "document_not_found");
    std::error_code error;
    std::filesystem::remove(m_folder / document_id, error);
    return success();
}

std::vector<KnowledgeMatch> KnowledgeStore::search(const std::string& user_id, const std::vector<std::string>& terms,
                                                   std::size_t min_terms, std::size_t limit) {
    // Each term is one look-up in the full-text index: the work per question follows the postings of
    // its terms, not the size of the stored text.
    std::map<std::int64_t, KnowledgeMatch> found;  // by seq, so that equal counts list the newest first
    std::set<std::string> asked;
    Connection connection = m_database.connect();
    for (const std::string& term : terms) {
        // Repeated terms are skipped so that a document cannot score twice for one term. The size
        // test precedes the insert, so the set stops growing at the limit.
        if (term.empty() || asked.size() == max_search_terms || !asked.insert(term).second) continue;
        Statement rows = connection.prepare(
            "SELECT d.seq, d.name FROM knowledge_search JOIN knowledge_documents d ON d.seq = knowledge_search.rowid "
            "WHERE knowledge_search MATCH ? AND d.user_id = ? AND d.indexing_status = 'completed'");
        rows.add(full_text_phrase(term)).add(user_id);
        while (rows.step()) {
            // A document's first hit creates its entry with a count of 0; each further term that
            // matches it raises the same entry.
            KnowledgeMatch& match = found[rows.integer(0)];
            match.name = rows.text(1);
            ++match.matched_terms;
        }
    }
    std::vector<KnowledgeMatch> matches;
    // Walks the map from the highest seq down, so newer documents come first. Each entry has at
    // least one match, so a min_terms of 0 acts like 1.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (it->second.matched_terms >= std::max<std::size_t>(min_terms, 1)) matches.push_back(it->second);
    // The sort must be stable to keep newest first among equal counts: seq 12 with 2 terms, 9 with
    // 1 and 7 with 2 come out as 12, 7, 9.
    std::stable_sort(matches.begin(), matches.end(), [](const KnowledgeMatch& a, const KnowledgeMatch& b) { return a.matched_terms > b.matched_terms; });
    if (matches.size() > limit) matches.resize(limit);
    return matches;
}

std::optional<std::string> KnowledgeStore::text_of(const std::string& user_id, const std::string& name, std::size_t max_bytes) {
    std::string id;
    {
        // The inner block ends the use of the connection before the file is read.
        Connection connection = m_database.connect();
        Statement rows = connection.prepare(
            "SELECT id FROM knowledge_documents WHERE user_id = ? AND name = ? AND indexing_status = 'completed' ORDER BY seq DESC LIMIT 1");
        rows.add(user_id).add(name);
        if (!rows.step()) return std::nullopt;
        id = rows.text(0);
    }
    std::ifstream file(m_folder / id, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes(max_bytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(max_bytes));
    // Shrinks the buffer to what was read, or a file shorter than max_bytes would end in zero
    // bytes. A character cut by the limit comes out as replacement marks.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return extract_knowledge_text(name, bytes);
}

}  // namespace halvex
