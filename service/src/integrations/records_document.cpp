/*
 * Writes an endpoint's records as Markdown text and makes the matching document name. Integration
 * and endpoint names, record keys, members and values pass through `one_line`, so a line break
 * within one cannot start a heading or list item of its own. The name and the first heading come
 * from the same title, but only the name is shortened.
 */
#include "integrations/records_document.h"

#include "core/utf8_cut.h"

namespace halvex {

namespace {

constexpr std::size_t max_name_bytes = 255;
const std::string extension = ".md";

// Control characters (line breaks and tabs included) become spaces.
std::string one_line(std::string text) {
    // Without the cast, the bytes of UTF-8 letters such as "é" would be negative where char is
    // signed, and would turn into spaces.
    for (char& character : text)
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F) character = ' ';
    return text;
}

std::string value_text(const nlohmann::json& value) {
    // A string is written without quotes. For other values, `replace` substitutes invalid UTF-8,
    // where the default handler would throw.
    return one_line(value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string integration_name(const IntegrationConfig& config) { return config.name.empty() ? "Untitled integration" : config.name; }

std::string records_phrase(std::size_t count) { return std::to_string(count) + (count == 1 ? " record" : " records"); }

}  // namespace

std::string records_document_name(const IntegrationConfig& config, const IntegrationEndpoint& endpoint) {
    std::string stem = one_line(integration_name(config) + " - " + endpoint.display_name());
    // "…" takes 3 bytes when the stem is cut.
    return cut_utf8(stem, max_name_bytes - extension.size() - 3) + extension;
}

std::string records_document_text(const IntegrationConfig& config, const IntegrationEndpoint& endpoint,
                                  const std::vector<KeyedRecord>& records, const std::string& fetched_at) {
    std::string text = "# " + one_line(integration_name(config) + " - " + endpoint.display_name()) + "\n\n";
    text += "Records of the integration \"" + one_line(integration_name(config)) + "\", endpoint \"" + one_line(endpoint.display_name()) + "\"";
    if (!endpoint.data_type.empty()) text += " (" + one_line(endpoint.data_type) + ")";
    text += ", fetched at " + fetched_at + ": " + records_phrase(records.size()) + ".\n";
    for (const KeyedRecord& keyed : records) {
        text += "\n## Record " + one_line(keyed.key) + "\n\n";
        // An array record lists its positions as members: ["a", "b"] gives "- 0: a" and "- 1: b".
        for (const auto& [member, value] : keyed.record.items()) text += "- " + one_line(member) + ": " + value_text(value) + "\n";
    }
    return text;
}

}  // namespace halvex
