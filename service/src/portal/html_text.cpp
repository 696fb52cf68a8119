/*
 * Builds the pieces of HTML that portal pages are put together from. Arguments come in two kinds:
 * plain text, which is escaped here, and markup (inner_html and items_html), which is inserted as
 * it stands, so callers must escape its variable parts first. Passing already escaped text as
 * plain text would show the entities to the reader.
 */
#include "portal/html_text.h"

namespace halvex {

std::string html_escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Each input character is looked at once, so the ampersand of an inserted entity is not
    // escaped again.
    for (char character : text) {
        switch (character) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += character;
        }
    }
    return escaped;
}

std::string percent_encode(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (char character : text) {
        // char may be signed; without the cast, bytes from 0x80 up could give a negative index
        // into digits.
        auto byte = static_cast<unsigned char>(character);
        bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded += character;
        } else {
            encoded += '%';
            // High half first: a slash is 0x2F, which gives digits[2] and digits[15], so %2F.
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

// Escapes for HTML only; variable parts of the href need percent_encode beforehand.
std::string html_link(std::string_view href, std::string_view label) {
    return "<a href=\"" + html_escape(href) + "\">" + html_escape(label) + "</a>";
}

std::string html_section(std::string_view heading, std::string_view inner_html) {
    return "<section><h2>" + html_escape(heading) + "</h2>" + std::string(inner_html) + "</section>\n";
}

std::string html_paragraph(std::string_view text) { return "<p>" + html_escape(text) + "</p>"; }

std::string html_list(const std::vector<std::string>& items_html, std::string_view empty_text) {
    // Unlike the items, the empty text is plain text and gets escaped.
    if (items_html.empty()) return html_paragraph(empty_text);
    std::string html = "<ul>";
    for (const std::string& item : items_html) html += "<li>" + item + "</li>";
    return html + "</ul>";
}

std::string html_facts(const std::vector<std::pair<std::string, std::string>>& facts) {
    std::string html = "<dl>";
    for (const auto& [label, value] : facts) html += "<dt>" + html_escape(label) + "</dt><dd>" + html_escape(value) + "</dd>";
    return html + "</dl>";
}

}  // namespace halvex
