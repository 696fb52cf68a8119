#pragma once

#include <optional>
#include <string>

#include "seed/demo_orders.h"

namespace halvex::test {

// How the chat describes a spreadsheet to the agent.
struct DatasetContextOptions {
    bool temporary = true;                      // attached for this answer only, else an imported dataset
    std::string file_name;                      // the attached file's name (temporary files)
    std::optional<std::size_t> stored_rows;     // rows stored for querying (imported datasets)
    std::optional<std::string> integration_id;  // the import's integration (imported datasets)
    std::optional<bool> ai_feed;                // the import's AI Feed choice (imported datasets)
    bool knowledge = false;                     // the file was also indexed as knowledge
};

// The context text the Web UI's chat sends beside a message for a spreadsheet: its size, a profile of
// every column (kind, range or distinct values, top values), a few sample rows and the rules for the
// agent, cut to 8,000 characters. `source_name` is the file name without its extension.
std::string dataset_context(const std::string& source_name, const Table& table, const DatasetContextOptions& options);

}  // namespace halvex::test
