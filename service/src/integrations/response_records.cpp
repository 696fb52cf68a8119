#include "integrations/response_records.h"

#include "core/json_depth.h"
#include "crypto/digest.h"

namespace halvex {

namespace {

std::string kind_of(const nlohmann::json& value) {
    if (value.is_object()) return "an object";
    if (value.is_string()) return "text";
    if (value.is_number()) return "a number";
    if (value.is_boolean()) return "a boolean";
    return "null";
}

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

const nlohmann::json* step_into(const nlohmann::json& value, const std::string& segment) {
    if (value.is_object()) {
        auto member = value.find(segment);
        return member == value.end() ? nullptr : &*member;
    }
    if (value.is_array() && !segment.empty() && segment.size() < 10 && segment.find_first_not_of("0123456789") == std::string::npos) {
        std::size_t index = std::stoul(segment);
        return index < value.size() ? &value[index] : nullptr;
    }
    return nullptr;
}

}  // namespace

Result<std::vector<nlohmann::json>> records_at_path(const std::string& body, const std::string& response_path) {
    if (!json_nesting_within(body, max_response_depth))
        return bad_request("The response is nested more than " + std::to_string(max_response_depth) + " levels deep.");
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return bad_request("The response is not valid JSON.");
    const nlohmann::json* current = &parsed;
    for (const std::string& segment : path_segments(response_path)) {
        current = step_into(*current, segment);
        if (current == nullptr) return bad_request("The response has nothing at \"" + response_path + "\".");
    }
    if (!current->is_array())
        return bad_request("The response holds " + kind_of(*current) + " at \"" + response_path + "\", not a list of records.");
    return std::vector<nlohmann::json>(current->begin(), current->end());
}

std::string stable_record_key(const nlohmann::json& record) {
    if (record.is_object()) {
        for (const char* name : {"id", "_id", "uuid", "key", "code", "number"}) {
            auto member = record.find(name);
            if (member == record.end()) continue;
            if (member->is_string() && !member->get<std::string>().empty() && member->get<std::string>().size() <= 200)
                return std::string(name) + ":" + member->get<std::string>();
            if (member->is_number_integer()) return std::string(name) + ":" + member->dump();
        }
    }
    return "sha256:" + sha256_hex(record.dump());
}

}  // namespace halvex
