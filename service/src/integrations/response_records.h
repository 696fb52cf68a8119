#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/result.h"
#include "integrations/record_array_reader.h"

namespace halvex {

// Nesting deeper than this is refused before parsing: records are flat business rows, and deep
// documents would only cost stack and time.
constexpr std::size_t max_response_depth = 64;

// The records of a response: the first ones, within the bounds, and how many there were in all.
struct ResponseRecords {
    std::vector<nlohmann::json> kept;
    std::size_t received = 0;
};

// The record array of an endpoint's JSON response at `response_path`: member names separated by
// points ("data", "result.items"; array positions as numbers); an empty path means the whole body.
// Read in one pass that keeps only the records within `bounds`, so memory does not grow with the
// response. Fails with a clear message for a body that is not JSON, too deep, or has no array there.
Result<ResponseRecords> records_at_path(std::string_view body, const std::string& response_path, RecordBounds bounds = {});

// A key for a record that stays the same across fetches: its own identifier when it has one ("id",
// "_id", "uuid", "key", "code", "number", in that order, as text or a whole number), else a digest
// of its content.
std::string stable_record_key(const nlohmann::json& record);

}  // namespace halvex
