/*
 * Looks up the document's id in the database, then opens the file named by that id and hands its
 * leading bytes to the text extraction.
 */
#include "agent/knowledge_text_reader.h"

#include <fstream>

#include "knowledge/knowledge_text.h"

namespace halvex {

std::optional<std::string> KnowledgeTextReader::text_of(const std::string& user_id, const std::string& name, std::size_t max_bytes) {
    std::string id;
    {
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
    // A file shorter than max_bytes puts the stream in a failed state, which is expected here:
    // gcount still tells the bytes read, so a 10-byte file leaves 10 bytes and no zero padding.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return extract_knowledge_text(name, bytes);
}

}  // namespace halvex
