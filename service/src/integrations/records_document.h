#pragma once

#include <string>
#include <vector>

#include "integrations/integration_config.h"
#include "integrations/integration_records.h"

namespace halvex {

// The knowledge document name of one endpoint's records: "<integration> - <endpoint>.md", one line,
// at most 255 bytes.
std::string records_document_name(const IntegrationConfig& config, const IntegrationEndpoint& endpoint);

// One endpoint's records as a readable Markdown document: a heading, where they come from and when,
// then one section per record with one "- member: value" line per member. Values are written on one
// line (nested values as compact JSON), so a record cannot break the document's structure.
std::string records_document_text(const IntegrationConfig& config, const IntegrationEndpoint& endpoint,
                                  const std::vector<KeyedRecord>& records, const std::string& fetched_at);

}  // namespace halvex
