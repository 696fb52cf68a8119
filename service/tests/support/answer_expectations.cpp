/*
 * Checks an agent's reply against what a test expects of it, working on the visible text and the
 * structured result. The text checks rest on two searches: words are compared after readable() has
 * normalised both sides, while figures are compared character by character with a look at their
 * neighbours. expect_reply runs the checks for forbidden content first, then those that belong to
 * the expected kind, and attaches the answer to its failure messages.
 */
#include "support/answer_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace halvex::test {

std::string readable(const std::string& text) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        // Only the backslash is skipped. The character after it is handled in the next round, so
        // an escaped underscore still becomes a space.
        if (c == '\\' && at + 1 < text.size() && std::ispunct(static_cast<unsigned char>(text[at + 1]))) continue;
        plain.push_back(c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return plain;
}

namespace {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Each occurrence is tried until one has no letter or digit on either side. With the word
// "orders", the text "preorders, orders" is rejected at position 3 because of the "e" before it
// and accepted at position 11.
bool holds_word(const std::string& text, const std::string& word) {
    std::string haystack = readable(text), needle = readable(word);
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        bool starts = at == 0 || !is_word_char(haystack[at - 1]);
        std::size_t end = at + needle.size();
        if (starts && (end == haystack.size() || !is_word_char(haystack[end]))) return true;
    }
    return false;
}

// A result the analyst computed: a metric, table or chart in the structured result.
bool computed(const AgentReply& reply) {
    // The structured result may be null, and value() throws on anything but an object, so the type
    // is tested first, here and for each component.
    if (!reply.rich_response.is_object()) return false;
    for (const auto& component : reply.rich_response.value("components", nlohmann::json::array())) {
        std::string type = component.is_object() ? component.value("type", "") : "";
        if (type == "metric" || type == "table" || type == "chart") return true;
    }
    return false;
}

// A structured question counts, and so does a question mark anywhere in the text.
bool asks_back(const AgentReply& reply) { return reply.interaction.is_object() || reply.text.find('?') != std::string::npos; }

std::string shown(const AgentReply& reply) {
    std::ostringstream text;
    text << "\n  answer: " << (reply.text.size() > 700 ? reply.text.substr(0, 700) + "…" : reply.text);
    if (!reply.interaction.is_null()) text << "\n  interaction: " << reply.interaction.dump();
    return text.str();
}

}  // namespace

// A rejected occurrence does not end the search, because the same digits may stand alone further
// on. The figure is matched exactly as written: "1234.50" is not found in "1,234.50".
bool states_figure(const std::string& text, const std::string& figure) {
    for (std::size_t at = text.find(figure); at != std::string::npos; at = text.find(figure, at + 1)) {
        if (at > 0) {
            char before = text[at - 1];
            if (is_word_char(before)) continue;
            // A separator with a digit before it means the match began inside a longer number:
            // "234.50" in "1,234.50" is found at position 2, after a comma that follows "1". A
            // comma after a word does not reject the figure.
            if ((before == '.' || before == ',') && at > 1 && is_digit(text[at - 2])) continue;
            if (before == '-' && at > 1 && is_digit(text[at - 2])) continue;  // a date such as 2026-04
        }
        std::size_t end = at + figure.size();
        if (end < text.size()) {
            char after = text[end];
            if (is_word_char(after) || after == '%') continue;
            // Punctuation rejects the figure only when a digit follows it, so "120" is found in
            // "120." at the end of a sentence but not in "120.5" or "120-130".
            if ((after == '.' || after == ',' || after == '-') && end + 1 < text.size() && is_digit(text[end + 1])) continue;
        }
        return true;
    }
    return false;
}

// Label and figure have to share a line, so a table row "| North | 1,200 |" matches, but a heading
// "North" with the figure on the next line does not.
bool states_line(const std::string& text, const std::string& label, const std::string& figure) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (holds_word(line, label) && states_figure(line, figure)) return true;
    return false;
}

void expect_reply(const AgentReply& reply, const Expected& expected, const std::string& where) {
    // A fatal assertion returns from this function only; the calling test goes on, for example
    // with its next question.
    ASSERT_EQ(reply.status, 200) << where << shown(reply);
    // A figure that is also expected, alone or beside a label, is taken out of the wrong ones
    // below. Otherwise a list shared between cases could forbid the very answer that is wanted.
    std::vector<std::string> stated = expected.figures;
    for (const auto& [label, figure] : expected.lines) stated.push_back(figure);
    for (const auto& figure : expected.absent)
        if (std::find(stated.begin(), stated.end(), figure) == stated.end())
            EXPECT_FALSE(states_figure(reply.text, figure)) << where << ": states the wrong figure " << figure << shown(reply);
    for (const auto& word : expected.absent_words)
        EXPECT_FALSE(holds_word(reply.text, word)) << where << ": says \"" << word << "\"" << shown(reply);

    // Decides the answer_or_ask case. With no figures and no lines expected both parts are true,
    // since all_of holds for an empty range; mentions play no part in it.
    bool all_stated = std::all_of(expected.figures.begin(), expected.figures.end(),
                                  [&](const std::string& figure) { return states_figure(reply.text, figure); }) &&
                      std::all_of(expected.lines.begin(), expected.lines.end(),
                                  [&](const auto& line) { return states_line(reply.text, line.first, line.second); });
    switch (expected.kind) {
    case Expected::Kind::answer:
        for (const auto& figure : expected.figures)
            EXPECT_TRUE(states_figure(reply.text, figure)) << where << ": misses the figure " << figure << shown(reply);
        for (const auto& [label, figure] : expected.lines)
            EXPECT_TRUE(states_line(reply.text, label, figure)) << where << ": misses " << label << " with " << figure << shown(reply);
        for (const auto& word : expected.mentions)
            EXPECT_TRUE(holds_word(reply.text, word)) << where << ": does not say \"" << word << "\"" << shown(reply);
        break;
    case Expected::Kind::answer_or_ask:
        // One missing figure is enough to get here. The reply must then ask back, and a computed
        // metric, table or chart fails even if a question comes with it.
        if (!all_stated) {
            EXPECT_TRUE(asks_back(reply)) << where << ": neither the figures nor a question back" << shown(reply);
            EXPECT_FALSE(computed(reply)) << where << ": computed a different result" << shown(reply);
        }
        break;
    case Expected::Kind::choice: {
        EXPECT_FALSE(computed(reply)) << where << ": computed a result instead of asking" << shown(reply);
        // Has to be fatal, because the value() calls below throw when the interaction is not an
        // object.
        ASSERT_TRUE(reply.interaction.is_object()) << where << ": no question back" << shown(reply);
        EXPECT_EQ(reply.interaction.value("kind", ""), "choice") << where << shown(reply);
        nlohmann::json options = reply.interaction.value("options", nlohmann::json::array());
        // Every expected word needs an option that holds it, though one option may serve several
        // words. Options that are not strings never match.
        for (const auto& word : expected.mentions)
            EXPECT_TRUE(std::any_of(options.begin(), options.end(),
                                    [&](const nlohmann::json& option) { return option.is_string() && holds_word(option.get<std::string>(), word); }))
                << where << ": no option names \"" << word << "\"" << shown(reply);
        break;
    }
    case Expected::Kind::no_figure:
        // The wrong figures and words were already checked ahead of the switch, so only the
        // structured result is left to test.
        EXPECT_FALSE(computed(reply)) << where << ": computed a result" << shown(reply);
        break;
    }
}

}  // namespace halvex::test
