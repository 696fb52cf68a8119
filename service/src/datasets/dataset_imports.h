#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "datasets/kept_columns.h"
#include "datasets/kept_datasets.h"
#include "documents/stored_record_quota.h"

namespace halvex {

// How many rows one organisation may keep in imported files (deployment setting
// KEPT_ROWS_PER_ORGANISATION), and the bounds of one batch.
struct KeptRowLimits {
    std::size_t rows_per_organisation = 5'000'000;
    static constexpr std::size_t rows_per_batch = 5000;
    static constexpr std::size_t batch_bytes = 8 * 1024 * 1024;
};

struct ImportRequest {
    std::string organisation_id;
    std::string user_id;
    std::string name;  // the file's name
    std::string type;  // "csv" or "excel"
    std::vector<KeptColumn> columns;
    std::size_t total_rows = 0;
    std::optional<std::string> replaces;  // the integration id of the file source it replaces
    bool ai_feed_enabled = true;
    bool push_to_knowledge = false;
};

struct StartedImport {
    std::string import_id;
    std::string dataset_id;
};

struct FinishedImport {
    KeptDataset dataset;
    bool replaced = false;
};

// Imports of whole files: rows arrive in batches into a table of their own (one short transaction per
// batch), and the finish swaps that table in as the source's kept table together with its records,
// configuration entry and log entry. Until then nothing of the import is visible; a cancelled or
// abandoned import is dropped with its table.
class DatasetImports {
public:
    DatasetImports(KeptDatasets& kept, const StoredRecordQuota& record_quota, KeptRowLimits limits)
        : m_kept(kept), m_record_quota(record_quota), m_limits(limits) {}

    // Refused (413 dataset_storage_full) before anything is written when the declared rows would take the
    // organisation past its kept rows.
    Result<StartedImport> start(const ImportRequest& request);
    // Appends the rows of a batch's request body (see read_import_batch; one cell per column each), all
    // of them or none; returns the rows received so far. Only the user who started the import may add
    // to it (404 for anyone else).
    Result<std::size_t> add_rows(const std::string& import_id, const std::string& user_id, const std::string& body);
    Result<FinishedImport> finish(const std::string& import_id, const std::string& user_id);
    Status cancel(const std::string& import_id, const std::string& user_id);
    // Drops the imports nobody added to since `before_ms` (all of them at start-up); returns how many.
    std::size_t drop_unfinished(std::int64_t before_ms);

private:
    KeptDatasets& m_kept;
    const StoredRecordQuota& m_record_quota;
    KeptRowLimits m_limits;
};

}  // namespace halvex
