/*
 * Looks up one key of a JSON object and converts the value only after checking its type. The typed
 * readers all go through json_member, so arguments that are not an object read the same as an
 * absent key.
 */
#pragma once
// Typed reads of bridge arguments that never throw: a missing or mistyped member yields nothing.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

inline const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    // The pointer refers into `object` itself, so it is usable only while that object lives
    // unchanged.
    return found == object.end() ? nullptr : &*found;
}

inline std::optional<std::string> string_arg(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* member = json_member(object, key);
    if (member == nullptr || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

inline std::optional<std::uint64_t> id_arg(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* member = json_member(object, key);
    // Floats such as 3.0 are refused along with negatives. An unsigned value above 2^63-1 turns
    // negative in the signed read, so it is refused too.
    if (member == nullptr || !member->is_number_integer() || member->get<std::int64_t>() < 0) return std::nullopt;
    return member->get<std::uint64_t>();
}

inline std::optional<std::int64_t> integer_arg(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* member = json_member(object, key);
    if (member == nullptr || !member->is_number_integer()) return std::nullopt;
    return member->get<std::int64_t>();
}

}  // namespace halvex
