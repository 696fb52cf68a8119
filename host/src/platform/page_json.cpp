/*
 * Translates between page JSON and host values by walking the whole tree in both directions.
 * Parsing swaps byte objects for binary values in place, and dumping builds a copy with the
 * binaries swapped back.
 */
#include "page_json.h"

#include "base64.h"

namespace halvex::platform {
namespace {

using nlohmann::json;

constexpr const char* kBytesMember = "__bytes__";

bool is_byte_object(const json& value) {
    // An object with a second member, or with a value that is not a string, stays an ordinary
    // object.
    return value.is_object() && value.size() == 1 && value.begin().key() == kBytesMember &&
           value.begin()->is_string();
}

// Replaces byte objects in place; false when one holds invalid base64.
bool decode_byte_objects(json& value) {
    if (is_byte_object(value)) {
        // "AQI=" becomes the bytes 1 and 2. The string is borrowed from `value`, so `value` is
        // overwritten only after decoding.
        auto bytes = base64_decode(value.begin()->get_ref<const std::string&>());
        if (!bytes) return false;
        value = json::binary(std::move(*bytes));
        return true;
    }
    if (value.is_structured()) {
        for (auto& element : value) {
            // Stopping here can leave earlier elements converted; parse_page_json then discards
            // the whole value.
            if (!decode_byte_objects(element)) return false;
        }
    }
    return true;
}

json encode_binaries(const json& value) {
    if (value.is_binary()) return json{{kBytesMember, base64_encode(value.get_binary())}};
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [key, element] : value.items()) out[key] = encode_binaries(element);
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& element : value) out.push_back(encode_binaries(element));
        return out;
    }
    return value;
}

std::string dump_text_json(const json& value) {
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::optional<json> parse_page_json(std::string_view text) {
    // With exceptions off, a syntax error gives a discarded value.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded() || !decode_byte_objects(value)) return std::nullopt;
    return value;
}

std::string dump_page_json(const json& value) {
    // Byte replies (body chunks) are the large ones: encode them without copying the bytes.
    if (value.is_binary()) return std::string("{\"") + kBytesMember + "\":\"" + base64_encode(value.get_binary()) + "\"}";
    return dump_text_json(encode_binaries(value));
}

}  // namespace halvex::platform
