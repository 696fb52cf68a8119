/*
 * Reads request bodies into JSON objects and reports each kind of bad input as a bad_request
 * value, so callers get a reason instead of an exception.
 */
#include "core/json_body.h"

#include "core/json_depth.h"

namespace halvex {

Result<nlohmann::json> parse_json_object(const std::string& body) {
    if (body.empty()) return nlohmann::json::object();
    // Checked on the raw text, before the parser builds any nested values.
    if (!json_nesting_within(body))
        return bad_request("The request body is nested too deeply (at most " + std::to_string(max_json_depth) + " levels).");
    // With exceptions turned off, broken JSON comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return bad_request("The request body is not valid JSON.");
    if (!parsed.is_object()) return bad_request("The request body must be a JSON object.");
    return parsed;
}

std::string text_member(const nlohmann::json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

}  // namespace halvex
