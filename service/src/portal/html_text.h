#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {

// Text made safe to stand in HTML content and in quoted attribute values: & < > " ' become entities.
std::string html_escape(std::string_view text);

// `text` percent-encoded for one URL path segment or fragment part: everything but letters, digits
// and - . _ ~ becomes %XX, so an id cannot add segments, a query or a scheme to the link it is part of.
std::string percent_encode(std::string_view text);

// <a href="href">label</a>, both escaped.
std::string html_link(std::string_view href, std::string_view label);

// <section><h2>heading</h2>inner</section>; the heading is escaped, `inner_html` is markup.
std::string html_section(std::string_view heading, std::string_view inner_html);

// <p>text</p>, escaped.
std::string html_paragraph(std::string_view text);

// A <ul> of the items (each markup), or a paragraph of `empty_text` when there are none.
std::string html_list(const std::vector<std::string>& items_html, std::string_view empty_text);

// A <dl> of (label, value) pairs, both escaped.
std::string html_facts(const std::vector<std::pair<std::string, std::string>>& facts);

}  // namespace halvex
