#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace halvex {

struct EqualFilter {
    std::string attribute;
    std::vector<nlohmann::json> values;  // matches when the attribute equals any of them
};

struct SortOrder {
    std::string attribute;
    bool descending = false;
};

// What a document listing asks for: filters joined by AND, one sort order, a page.
struct DocumentQuery {
    static constexpr std::size_t default_limit = 25;
    static constexpr std::size_t max_limit = 5000;

    std::vector<EqualFilter> filters;
    std::optional<SortOrder> order;
    std::size_t limit = default_limit;
    std::size_t offset = 0;
};

// Attribute names allowed in queries: the system attributes $id, $createdAt, $updatedAt, and plain
// names of letters, digits and underscores (at most 64, not starting with a digit).
bool is_valid_attribute(const std::string& name);

// Parses the JSON texts of the "queries[N]" parameters: equal, limit, offset, orderAsc, orderDesc.
Result<DocumentQuery> parse_document_queries(const std::vector<std::string>& texts);

}  // namespace halvex
