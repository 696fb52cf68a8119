/*
 * Turns query texts, each a JSON object with a method, into one DocumentQuery. Attribute names and
 * values are checked on the way, and the first invalid text ends parsing with an error, so no
 * partial query is returned. Equal filters add up, while a repeated limit, offset or order
 * replaces the one before.
 */
#include "documents/document_query.h"

#include <cctype>

#include "core/json_body.h"
#include "core/json_depth.h"

namespace halvex {

namespace {

Error invalid_query(const std::string& why) { return bad_request("Invalid query: " + why, "general_query_invalid"); }

// Accepts exactly one non-negative integer: [25] gives 25, while [], [1, 2], [-1], [2.5] and
// ["25"] give none.
std::optional<std::size_t> whole_number(const nlohmann::json& query) {
    const auto& values = query.value("values", nlohmann::json::array());
    if (!values.is_array() || values.size() != 1 || !values[0].is_number_unsigned()) return std::nullopt;
    return values[0].get<std::size_t>();
}

}  // namespace

// The three names with a dollar sign are listed first because the character check would refuse
// them. Other names have 1 to 64 letters, digits or underscores and do not start with a digit:
// "total_2024" passes, "2024_total" does not.
bool is_valid_attribute(const std::string& name) {
    if (name == "$id" || name == "$createdAt" || name == "$updatedAt") return true;
    // The cast matters because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    if (name.empty() || name.size() > 64 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

Result<DocumentQuery> parse_document_queries(const std::vector<std::string>& texts) {
    DocumentQuery result;
    for (const std::string& text : texts) {
        nlohmann::json query = parse_outside_json(text);
        if (!query.is_object() || !query.contains("method") || !query["method"].is_string())
            return invalid_query("Query must be a JSON object with a method.");
        std::string method = query["method"].get<std::string>();
        std::string attribute = text_member(query, "attribute");
        if (method == "equal") {
            // A missing values member becomes null here and then fails the array test below.
            const auto& values = query.value("values", nlohmann::json());
            if (!is_valid_attribute(attribute)) return invalid_query("Attribute not valid: " + attribute);
            if (!values.is_array() || values.empty()) return invalid_query("Equal queries require at least one value.");
            // Null counts as primitive in this JSON library, so it needs its own test.
            for (const auto& value : values)
                if (!value.is_primitive() || value.is_null()) return invalid_query("Equal values must be scalars.");
            result.filters.push_back({attribute, values.get<std::vector<nlohmann::json>>()});
        } else if (method == "limit") {
            auto limit = whole_number(query);
            if (!limit || *limit < 1 || *limit > DocumentQuery::max_limit)
                return invalid_query("Limit must be a whole number from 1 to " + std::to_string(DocumentQuery::max_limit) + ".");
            result.limit = *limit;
        } else if (method == "offset") {
            auto offset = whole_number(query);
            // Zero is accepted here, unlike for limit.
            if (!offset) return invalid_query("Offset must be a whole number.");
            result.offset = *offset;
        } else if (method == "orderAsc" || method == "orderDesc") {
            if (!is_valid_attribute(attribute)) return invalid_query("Attribute not valid: " + attribute);
            result.order = SortOrder{attribute, method == "orderDesc"};
        } else {
            return invalid_query("Query method not supported: " + method);
        }
    }
    return result;
}

}  // namespace halvex
