/*
 * Picks the list of records out of a response body and gives single records a key.
 * `records_at_path` checks the nesting first, then lets a RecordArrayReader go through the text
 * once, with separate errors for a body that is not JSON, a path with nothing there and a value
 * that is not a list. `stable_record_key` looks at one record alone, so its place in the response
 * does not matter.
 */
#include "integrations/response_records.h"

#include "core/json_depth.h"
#include "crypto/digest.h"

namespace halvex {

namespace {

std::string kind_of(RecordArrayReader::Target target) {
    switch (target) {
        case RecordArrayReader::Target::object: return "an object";
        case RecordArrayReader::Target::text: return "text";
        case RecordArrayReader::Target::number: return "a number";
        case RecordArrayReader::Target::boolean: return "a boolean";
        default: return "null";
    }
}

// Empty segments are dropped: "data..items" gives "data" and "items", and an empty path gives no
// segments, which selects the whole response.
std::vector<std::string> path_segments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t point = path.find('.', start);
        if (point == std::string::npos) point = path.size();
        if (point > start) segments.push_back(path.substr(start, point - start));
        start = point + 1;
    }
    return segments;
}

}  // namespace

Result<ResponseRecords> records_at_path(std::string_view body, const std::string& response_path, RecordBounds bounds) {
    if (!json_nesting_within(body, max_response_depth))
        return bad_request("The response is nested more than " + std::to_string(max_response_depth) + " levels deep.");
    RecordArrayReader reader(path_segments(response_path), bounds);
    if (!nlohmann::json::sax_parse(body, &reader)) return bad_request("The response is not valid JSON.");
    if (reader.target() == RecordArrayReader::Target::absent) return bad_request("The response has nothing at \"" + response_path + "\".");
    if (reader.target() != RecordArrayReader::Target::array)
        return bad_request("The response holds " + kind_of(reader.target()) + " at \"" + response_path + "\", not a list of records.");
    return ResponseRecords{std::move(reader.kept()), reader.received()};
}

std::string stable_record_key(const nlohmann::json& record) {
    if (record.is_object()) {
        // The order of these names decides, not the record's: {"uuid": "x", "id": 7} gives "id:7".
        // Empty text, text over 200 bytes, fractions and other kinds fall through to the next
        // name.
        for (const char* name : {"id", "_id", "uuid", "key", "code", "number"}) {
            auto member = record.find(name);
            if (member == record.end()) continue;
            if (member->is_string() && !member->get<std::string>().empty() && member->get<std::string>().size() <= 200)
                return std::string(name) + ":" + member->get<std::string>();
            if (member->is_number_integer()) return std::string(name) + ":" + member->dump();
        }
    }
    // nlohmann::json keeps object members sorted by name, so the hash does not depend on the order
    // the response wrote them in.
    return "sha256:" + sha256_hex(record.dump());
}

}  // namespace halvex
