#include "storage/migrations.h"

#include <string>
#include <vector>

namespace halvex {

namespace {

// Append new migrations at the end; never edit one that has shipped.
const std::vector<std::string> migrations = {
    // 1: accounts, sessions and documents
    R"sql(
    CREATE TABLE users (
        id TEXT PRIMARY KEY,
        email TEXT NOT NULL UNIQUE COLLATE NOCASE,
        name TEXT NOT NULL DEFAULT '',
        password_hash TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL
    );
    CREATE TABLE sessions (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        secret_hash TEXT NOT NULL,
        ip TEXT NOT NULL DEFAULT '',
        created_at INTEGER NOT NULL,
        expires_at INTEGER NOT NULL
    );
    CREATE INDEX sessions_by_user ON sessions(user_id);
    CREATE UNIQUE INDEX sessions_by_secret ON sessions(secret_hash);
    CREATE TABLE documents (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        collection TEXT NOT NULL,
        id TEXT NOT NULL,
        data TEXT NOT NULL,
        created_by TEXT NOT NULL DEFAULT '',
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL,
        UNIQUE (collection, id)
    );
    CREATE INDEX documents_by_user_id ON documents(collection, json_extract(data, '$.user_id'));
    CREATE INDEX documents_by_userId ON documents(collection, json_extract(data, '$.userId'));
    CREATE INDEX documents_by_organisation_id ON documents(collection, json_extract(data, '$.organisation_id'));
    )sql",
    // 2: settings store, monthly AI usage and the agent action log
    R"sql(
    CREATE TABLE settings (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL DEFAULT '',
        organisation_id TEXT NOT NULL DEFAULT '',
        setting_key TEXT NOT NULL,
        setting_value TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL,
        UNIQUE (setting_key, user_id, organisation_id)
    );
    CREATE INDEX settings_by_user ON settings(user_id, updated_at);
    CREATE INDEX settings_by_organisation ON settings(organisation_id, updated_at);
    CREATE TABLE ai_usage (
        organisation_id TEXT NOT NULL,
        month TEXT NOT NULL,
        tokens_used INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (organisation_id, month)
    );
    CREATE TABLE audit_entries (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        user_id TEXT NOT NULL,
        organisation_id TEXT NOT NULL DEFAULT '',
        action TEXT NOT NULL,
        resource TEXT NOT NULL DEFAULT '',
        summary TEXT NOT NULL DEFAULT '',
        status TEXT NOT NULL DEFAULT '',
        occurred_at INTEGER NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE INDEX audit_by_organisation ON audit_entries(organisation_id, seq);
    CREATE INDEX audit_by_user ON audit_entries(user_id, seq);
    )sql",
    // 3: conversations with the agent and their exchanges
    R"sql(
    CREATE TABLE conversations (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL,
        organisation_id TEXT NOT NULL DEFAULT '',
        name TEXT NOT NULL DEFAULT '',
        source TEXT NOT NULL DEFAULT '',
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL
    );
    CREATE INDEX conversations_by_user ON conversations(user_id, updated_at);
    CREATE TABLE conversation_exchanges (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
        query TEXT NOT NULL,
        answer TEXT NOT NULL,
        sources TEXT NOT NULL,
        usage TEXT NOT NULL,
        rich_response TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE INDEX exchanges_by_conversation ON conversation_exchanges(conversation_id, seq);
    )sql",
    // 4: registration conversations in progress and redeemed human-verification tokens
    R"sql(
    CREATE TABLE registration_sessions (
        id_hash TEXT PRIMARY KEY,
        step TEXT NOT NULL,
        name TEXT NOT NULL DEFAULT '',
        company TEXT NOT NULL DEFAULT '',
        email TEXT NOT NULL DEFAULT '',
        created_at INTEGER NOT NULL,
        last_active_at INTEGER NOT NULL
    );
    CREATE INDEX registration_sessions_by_activity ON registration_sessions(last_active_at);
    CREATE TABLE redeemed_verification_tokens (
        id TEXT PRIMARY KEY,
        expires_at INTEGER NOT NULL
    );
    )sql",
    // 5: insights detected in each organisation's records
    R"sql(
    CREATE TABLE insights (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        organisation_id TEXT NOT NULL,
        fingerprint TEXT NOT NULL,
        title TEXT NOT NULL,
        severity TEXT NOT NULL,
        status TEXT NOT NULL DEFAULT 'new',
        description TEXT NOT NULL DEFAULT '',
        source_label TEXT NOT NULL DEFAULT '',
        recommended_actions TEXT NOT NULL DEFAULT '',
        evidence_json TEXT NOT NULL DEFAULT '{}',
        verification_link TEXT NOT NULL DEFAULT '',
        occurrence_count INTEGER NOT NULL DEFAULT 1,
        first_detected_at INTEGER NOT NULL,
        last_detected_at INTEGER NOT NULL,
        created_at INTEGER NOT NULL,
        UNIQUE (organisation_id, fingerprint)
    );
    CREATE INDEX insights_by_detection ON insights(organisation_id, last_detected_at);
    )sql",
    // 6: reports the analyst saved for a user, and which insights each user's digest already carried
    R"sql(
    CREATE TABLE reports (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        user_id TEXT NOT NULL,
        organisation_id TEXT NOT NULL DEFAULT '',
        title TEXT NOT NULL,
        period TEXT NOT NULL DEFAULT '',
        report_json TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE INDEX reports_by_owner ON reports(user_id, seq);
    CREATE TABLE digest_deliveries (
        user_id TEXT NOT NULL,
        insight_id TEXT NOT NULL,
        sent_at INTEGER NOT NULL,
        PRIMARY KEY (user_id, insight_id)
    );
    )sql",
    // 7: knowledge documents kept for each user's knowledge dataset
    R"sql(
    CREATE TABLE knowledge_documents (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        user_id TEXT NOT NULL,
        dataset_id TEXT NOT NULL,
        name TEXT NOT NULL,
        mime_type TEXT NOT NULL,
        byte_size INTEGER NOT NULL,
        indexing_status TEXT NOT NULL,
        word_count INTEGER,
        content TEXT NOT NULL DEFAULT '',
        created_at INTEGER NOT NULL
    );
    CREATE INDEX knowledge_documents_by_dataset ON knowledge_documents(user_id, dataset_id);
    )sql",
    // 8: the decision gate's state per conversation; a new chat's state has no conversation until it gets one
    R"sql(
    CREATE TABLE conversation_states (
        id TEXT PRIMARY KEY,
        user_id TEXT NOT NULL,
        conversation_id TEXT UNIQUE,
        state_json TEXT NOT NULL,
        execution_status TEXT NOT NULL DEFAULT '',
        updated_at INTEGER NOT NULL
    );
    CREATE INDEX conversation_states_by_user ON conversation_states(user_id);
    )sql",
    // 9: the last query of each conversation with the agent, for follow-up questions
    R"sql(
    CREATE TABLE conversation_last_queries (
        conversation_id TEXT PRIMARY KEY REFERENCES conversations(id) ON DELETE CASCADE,
        query_json TEXT NOT NULL,
        updated_at INTEGER NOT NULL
    );
    )sql",
    // 10: how an exchange ended, so that stopped and interrupted answers are kept with what arrived
    R"sql(
    ALTER TABLE conversation_exchanges ADD COLUMN status TEXT NOT NULL DEFAULT 'complete';
    )sql",
    // 11: knowledge documents that stand for an outside source (an integration's endpoint) carry its
    // key, so that pushing the source again replaces its document
    R"sql(
    ALTER TABLE knowledge_documents ADD COLUMN source_key TEXT;
    CREATE UNIQUE INDEX knowledge_documents_by_source ON knowledge_documents(user_id, dataset_id, source_key);
    )sql",
    // 12: Telegram chats each user linked to the notification bot with their start code (the codes are
    // kept only as hashes), and how far each bot's updates have been read
    R"sql(
    CREATE TABLE telegram_link_codes (
        code_hash TEXT PRIMARY KEY,
        user_id TEXT NOT NULL UNIQUE,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE telegram_chat_links (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id TEXT NOT NULL,
        chat_id TEXT NOT NULL,
        title TEXT NOT NULL DEFAULT '',
        username TEXT NOT NULL DEFAULT '',
        linked_at INTEGER NOT NULL,
        UNIQUE (user_id, chat_id)
    );
    CREATE TABLE telegram_update_positions (
        bot_id TEXT PRIMARY KEY,
        next_update_id INTEGER NOT NULL
    );
    )sql",
    // 13: a full-text index over the knowledge documents' searchable text, filled from the documents
    // stored so far and kept in step with them by triggers
    R"sql(
    CREATE VIRTUAL TABLE knowledge_search USING fts5(
        content, content = 'knowledge_documents', content_rowid = 'seq', tokenize = 'porter unicode61 remove_diacritics 2'
    );
    CREATE TRIGGER knowledge_search_after_insert AFTER INSERT ON knowledge_documents BEGIN
        INSERT INTO knowledge_search (rowid, content) VALUES (new.seq, new.content);
    END;
    CREATE TRIGGER knowledge_search_after_delete AFTER DELETE ON knowledge_documents BEGIN
        INSERT INTO knowledge_search (knowledge_search, rowid, content) VALUES ('delete', old.seq, old.content);
    END;
    CREATE TRIGGER knowledge_search_after_update AFTER UPDATE OF content ON knowledge_documents BEGIN
        INSERT INTO knowledge_search (knowledge_search, rowid, content) VALUES ('delete', old.seq, old.content);
        INSERT INTO knowledge_search (rowid, content) VALUES (new.seq, new.content);
    END;
    INSERT INTO knowledge_search (knowledge_search) VALUES ('rebuild');
    )sql",
    // 14: who wrote each entry of the agent action log: the service itself or a client. Entries from
    // before cannot tell, so they count as a client's.
    R"sql(
    ALTER TABLE audit_entries ADD COLUMN written_by TEXT NOT NULL DEFAULT 'client';
    )sql",
    // 15: whole imported files kept as tables of their own (kept_rows_<seq>), the imports still
    // arriving in batches, and the datasets they became
    R"sql(
    CREATE TABLE dataset_imports (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        id TEXT NOT NULL UNIQUE,
        organisation_id TEXT NOT NULL,
        user_id TEXT NOT NULL,
        dataset_id TEXT NOT NULL,
        replaces INTEGER NOT NULL,
        name TEXT NOT NULL,
        type TEXT NOT NULL,
        columns_json TEXT NOT NULL,
        total_rows INTEGER NOT NULL,
        rows_received INTEGER NOT NULL DEFAULT 0,
        ai_feed_enabled INTEGER NOT NULL,
        push_to_knowledge INTEGER NOT NULL,
        table_name TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        updated_at INTEGER NOT NULL
    );
    CREATE INDEX dataset_imports_by_organisation ON dataset_imports(organisation_id);
    CREATE TABLE kept_datasets (
        organisation_id TEXT NOT NULL,
        dataset_id TEXT NOT NULL,
        name TEXT NOT NULL,
        type TEXT NOT NULL,
        columns_json TEXT NOT NULL,
        row_count INTEGER NOT NULL,
        table_name TEXT NOT NULL,
        imported_at INTEGER NOT NULL,
        PRIMARY KEY (organisation_id, dataset_id)
    );
    )sql",
    // 16: the records of integrations kept as tables too. record_versions moves on every write to an
    // organisation's integration_data documents, whoever writes them (triggers, so that a writer added
    // later cannot forget); record_builds are the tables built from those documents, each stamped with
    // the version it read, and record_tables their sources (kept_rows_records_<build>_<position>).
    R"sql(
    CREATE TABLE record_versions (
        organisation_id TEXT PRIMARY KEY,
        version INTEGER NOT NULL
    ) WITHOUT ROWID;
    -- The organisation's row is added without a conflict clause, which the writing statement's own
    -- (a sync's upsert) would override.
    CREATE TRIGGER record_versions_after_insert AFTER INSERT ON documents WHEN new.collection = 'integration_data' BEGIN
        INSERT INTO record_versions (organisation_id, version) SELECT ifnull(json_extract(new.data, '$.organisation_id'), ''), 0
            WHERE NOT EXISTS (SELECT 1 FROM record_versions WHERE organisation_id = ifnull(json_extract(new.data, '$.organisation_id'), ''));
        UPDATE record_versions SET version = version + 1 WHERE organisation_id = ifnull(json_extract(new.data, '$.organisation_id'), '');
    END;
    CREATE TRIGGER record_versions_after_delete AFTER DELETE ON documents WHEN old.collection = 'integration_data' BEGIN
        INSERT INTO record_versions (organisation_id, version) SELECT ifnull(json_extract(old.data, '$.organisation_id'), ''), 0
            WHERE NOT EXISTS (SELECT 1 FROM record_versions WHERE organisation_id = ifnull(json_extract(old.data, '$.organisation_id'), ''));
        UPDATE record_versions SET version = version + 1 WHERE organisation_id = ifnull(json_extract(old.data, '$.organisation_id'), '');
    END;
    -- An update may move a document between organisations or collections: both sides move.
    CREATE TRIGGER record_versions_after_update AFTER UPDATE ON documents
    WHEN old.collection = 'integration_data' OR new.collection = 'integration_data' BEGIN
        INSERT INTO record_versions (organisation_id, version) SELECT ifnull(json_extract(old.data, '$.organisation_id'), ''), 0
            WHERE NOT EXISTS (SELECT 1 FROM record_versions WHERE organisation_id = ifnull(json_extract(old.data, '$.organisation_id'), ''));
        UPDATE record_versions SET version = version + 1 WHERE organisation_id = ifnull(json_extract(old.data, '$.organisation_id'), '');
        INSERT INTO record_versions (organisation_id, version) SELECT ifnull(json_extract(new.data, '$.organisation_id'), ''), 0
            WHERE NOT EXISTS (SELECT 1 FROM record_versions WHERE organisation_id = ifnull(json_extract(new.data, '$.organisation_id'), ''));
        UPDATE record_versions SET version = version + 1 WHERE organisation_id = ifnull(json_extract(new.data, '$.organisation_id'), '');
    END;
    CREATE TABLE record_builds (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        organisation_id TEXT NOT NULL,
        version INTEGER NOT NULL,
        built_at INTEGER NOT NULL
    );
    CREATE INDEX record_builds_by_organisation ON record_builds(organisation_id, seq);
    CREATE TABLE record_tables (
        build INTEGER NOT NULL,
        position INTEGER NOT NULL,
        integration_id TEXT NOT NULL,
        endpoint_id TEXT NOT NULL,
        name TEXT NOT NULL,
        type TEXT NOT NULL,
        columns_json TEXT NOT NULL,
        row_count INTEGER NOT NULL,
        total_rows INTEGER NOT NULL,
        truncated INTEGER NOT NULL,
        last_synced_at TEXT NOT NULL,
        table_name TEXT NOT NULL,
        PRIMARY KEY (build, position)
    );
    )sql",
};

}  // namespace

void migrate(Database& database) {
    Connection connection = database.connect();
    Transaction transaction(connection);
    Statement version_query = connection.prepare("PRAGMA user_version");
    version_query.step();
    std::size_t applied = static_cast<std::size_t>(version_query.integer(0));
    for (std::size_t index = applied; index < migrations.size(); ++index) {
        connection.execute(migrations[index]);
        connection.execute("PRAGMA user_version = " + std::to_string(index + 1));
    }
    transaction.commit();
}

}  // namespace halvex
