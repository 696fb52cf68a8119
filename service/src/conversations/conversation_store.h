#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace halvex {

// A conversation with the agent, owned by one user (within one organisation when it had one).
struct ConversationRecord {
    std::string id;
    std::string user_id;
    std::string organisation_id;
    std::string name;
    std::string source;  // the client that started it, e.g. "halvex-agent"
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
};

// One question and the agent's answer, with what the answer was built from.
struct ConversationExchange {
    std::string query;
    std::string answer;
    nlohmann::json sources = nlohmann::json::array();
    nlohmann::json usage;          // null when unknown
    nlohmann::json rich_response;  // null when the answer has no structured result
    std::int64_t created_at = 0;
    // "complete"; "streaming" while the answer is being written; "interrupted" when the client went
    // away before the end; "stopped" when the user stopped it. Unfinished exchanges keep what arrived.
    std::string status = "complete";
};

// Which of a user's conversations to list.
struct ConversationFilter {
    std::vector<std::string> sources;  // empty: every source
    bool oldest_first = false;         // by last update
    std::size_t limit = 100;
    std::size_t offset = 0;
    std::string text{};  // when set: only conversations whose name, questions or answers contain it
};

class ConversationStore {
public:
    explicit ConversationStore(Database& database) : m_database(database) {}

    ConversationRecord create(const std::string& user_id, const std::string& organisation_id, const std::string& name,
                              const std::string& source);
    // Stores the exchange at the end of the conversation and marks the conversation updated.
    void append_exchange(const std::string& conversation_id, ConversationExchange exchange);

    // Opens the exchange of a running answer (status "streaming") and answers its number; with
    // `replace_last` the conversation's last exchange gives way to it in the same transaction, when
    // it asked the same question (an answer that failed before it was stored replaces nothing).
    std::int64_t begin_exchange(const std::string& conversation_id, const std::string& query, bool replace_last);
    // Keeps the answer text that has arrived so far; no effect once the exchange has ended.
    void save_partial_answer(std::int64_t exchange, const std::string& answer);
    // Writes the exchange's outcome (answer, sources, usage, result, status) and marks the
    // conversation updated. A "stopped" mark set while it ran is kept over "interrupted".
    void finish_exchange(std::int64_t exchange, const ConversationExchange& outcome);
    // Marks the last exchange of a conversation of `user_id` as stopped by the user, while it runs or
    // after it was interrupted; false when there is no such exchange.
    bool mark_stopped(const std::string& conversation_id, const std::string& user_id);
    // Exchanges left "streaming" by a previous run of the service ended there: they become "interrupted".
    void settle_unfinished();

    // The conversation when it exists and belongs to `user_id`.
    std::optional<ConversationRecord> find(const std::string& id, const std::string& user_id);
    std::vector<ConversationRecord> list(const std::string& user_id, const ConversationFilter& filter);
    std::vector<ConversationExchange> exchanges(const std::string& conversation_id);

    // Both change only a conversation of `user_id`; false when there is none with that id.
    bool rename(const std::string& id, const std::string& user_id, const std::string& name);
    bool remove(const std::string& id, const std::string& user_id);

private:
    Database& m_database;
};

}  // namespace halvex
