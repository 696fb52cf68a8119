#pragma once
// Conversion between the JSON the page sends and the host's values: on the message channel bytes
// travel as {"__bytes__": "<base64>"}, inside the host as nlohmann::json::binary_t.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace halvex::platform {

// Parses page JSON and turns every {"__bytes__": "<base64>"} object into binary; nullopt when the
// text is not JSON or a byte object is not valid base64.
std::optional<nlohmann::json> parse_page_json(std::string_view text);

// Serialises a host value for the page, writing every binary value as {"__bytes__": "<base64>"}.
std::string dump_page_json(const nlohmann::json& value);

}  // namespace halvex::platform
