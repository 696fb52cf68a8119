/*
 * Sorts one reply to a blind question into correct, wrong, asked back or declined. A failed
 * request or a foreseeable wrong figure settles it at once; otherwise missing() looks for the
 * first expected thing the text lacks. If something is lacking, the outcome depends on whether the
 * reply put figures forward, asked a question or did neither. Figure checks go through
 * states_blind_figure, which adds the percent rule to the plain search of states_figure.
 */
#include "support/blind_judge.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "support/answer_expectations.h"

namespace halvex::test {

namespace {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Whether `phrase` stands in `text` with no letter or digit right before or after it.
bool names(const std::string& text, const std::string& phrase) {
    std::string haystack = readable(text), needle = readable(phrase);
    // find() matches an empty string at position 0, so an empty phrase is refused before the
    // search.
    if (needle.empty()) return false;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        // The neighbour matters only if the phrase itself begins with a letter or digit, and
        // likewise at its end. So "(net)" is found in "sales(net)", where the bracket already
        // separates it from the word.
        bool starts = at == 0 || !is_word_char(haystack[at - 1]) || !is_word_char(needle.front());
        std::size_t end = at + needle.size();
        if (starts && (end == haystack.size() || !is_word_char(haystack[end]) || !is_word_char(needle.back()))) return true;
    }
    return false;
}

// `form` stated in `text` and followed by "%" or "percent".
bool states_percent(const std::string& text, const std::string& form) {
    for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
        // Rejects a match inside a longer number, such as "5" in "2.5%".
        if (at > 0 && (is_word_char(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == ',')) continue;
        std::size_t end = at + form.size();
        while (end < text.size() && text[end] == ' ') ++end;
        // Spaces have been skipped by now, so "12%" and "12 %" both count. For "12" in "12.5%" the
        // next character is the point, and the search moves on.
        if (end < text.size() && text[end] == '%') return true;
        // Seven is the length of "percent", and readable() lowers the case. At the end of the text
        // substr gives an empty string, since a start equal to the size is allowed.
        if (readable(text.substr(end, 7)) == "percent") return true;
    }
    return false;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The first line that holds `label` and its figure; -1 when none does.
long line_of(const std::vector<std::string>& lines, const std::string& label, const FigureForms& figure) {
    // A line with the label but not the figure is passed over, so a heading that repeats the label
    // does not count. The index returned also serves as the label's rank position in missing().
    for (std::size_t at = 0; at < lines.size(); ++at)
        if (names(lines[at], label) && states_blind_figure(lines[at], figure)) return static_cast<long>(at);
    return -1;
}

// A result the analyst computed: a metric, table or chart in the structured result.
bool computed(const AgentReply& reply) {
    if (!reply.rich_response.is_object()) return false;
    for (const auto& component : reply.rich_response.value("components", nlohmann::json::array())) {
        std::string type = component.is_object() ? component.value("type", "") : "";
        if (type == "metric" || type == "table" || type == "chart") return true;
    }
    return false;
}

bool asks_back(const AgentReply& reply) { return reply.interaction.is_object() || reply.text.find('?') != std::string::npos; }

// The numbers written in `text` ("1,234.5", "2024").
std::set<std::string> numbers_in(const std::string& text) {
    static const std::regex number(R"(\d[\d,]*(\.\d+)?)");
    std::set<std::string> found;
    // Each match is stored as written, so "1,234" and "1234" are different entries.
    for (auto match = std::sregex_iterator(text.begin(), text.end(), number); match != std::sregex_iterator(); ++match) found.insert(match->str());
    return found;
}

// Why the answer misses what was expected; empty when it says all of it.
std::string missing(const AgentReply& reply, const BlindExpectation& expect) {
    // Stops at the first gap and returns its description, so the order of the checks decides which
    // reason is reported: figures, labelled items, ranking, then names.
    for (const auto& figure : expect.figures)
        if (!states_blind_figure(reply.text, figure)) return "misses " + figure.forms.front() + (figure.percent == FigureForms::Percent::yes ? "%" : "");
    auto lines = lines_of(reply.text);
    for (const auto& item : expect.items)
        if (line_of(lines, item.label, item.figure) < 0) return "misses " + item.label + " with " + item.figure.forms.front();
    long last = -1;
    for (const auto& group : expect.order) {
        long first_of_group = -1, last_of_group = -1;
        for (const auto& label : group) {
            auto item = std::find_if(expect.items.begin(), expect.items.end(), [&](const LabelledFigure& i) { return i.label == label; });
            long at = item == expect.items.end() ? -1 : line_of(lines, label, item->figure);
            first_of_group = first_of_group < 0 ? at : std::min(first_of_group, at);
            last_of_group = std::max(last_of_group, at);
        }
        // Equality fails too, so two ranks on the same line count as out of order.
        if (first_of_group <= last) return "ranks " + group.front() + " out of order";
        last = last_of_group;
    }
    // One spelling of each name is enough; the first one is used in the reason.
    for (const auto& spellings : expect.mentions)
        if (std::none_of(spellings.begin(), spellings.end(), [&](const std::string& s) { return names(reply.text, s); }))
            return "does not name " + spellings.front();
    return "";
}

}  // namespace

// One matching form is enough. For "no" the search is states_figure, which itself refuses a figure
// directly followed by "%".
bool states_blind_figure(const std::string& text, const FigureForms& figure) {
    return std::any_of(figure.forms.begin(), figure.forms.end(), [&](const std::string& form) {
        switch (figure.percent) {
        case FigureForms::Percent::no: return states_figure(text, form);
        case FigureForms::Percent::yes: return states_percent(text, form);
        case FigureForms::Percent::either: return states_figure(text, form) || states_percent(text, form);
        }
        return false;
    });
}

BlindVerdict judge_blind_reply(const std::string& question, const AgentReply& reply, const BlindExpectation& expect) {
    if (reply.status != 200) return {BlindOutcome::wrong, "HTTP " + std::to_string(reply.status) + ": " + reply.text.substr(0, 200)};
    for (const auto& figure : expect.absent)
        if (states_figure(reply.text, figure)) return {BlindOutcome::wrong, "states the wrong figure " + figure};

    // Numbers the question itself holds ("in 2024", "top 3") may be repeated without answering.
    std::set<std::string> asked = numbers_in(question), stated;
    // For the question "top 3 in 2024", the reply "No data for 2024." leaves nothing in `stated`,
    // while "The total is 812." leaves 812 and so counts as answering with a figure.
    for (const auto& number : numbers_in(reply.text))
        if (!asked.count(number)) stated.insert(number);
    // A reply that neither asks nor computes but writes numbers of its own is answering with them.
    bool answered_with_figures = computed(reply) || (!stated.empty() && !asks_back(reply));

    // For this kind the figure, item and name lists are not consulted. The computed result is
    // tested first, so a reply that computes and also asks is wrong.
    if (expect.kind == BlindExpectation::Kind::asked_back) {
        if (computed(reply)) return {BlindOutcome::wrong, "computed a result instead of asking back"};
        if (asks_back(reply)) return {BlindOutcome::correct, ""};
        return {BlindOutcome::declined, "declined without asking back"};
    }
    std::string gap = missing(reply, expect);
    // Tested before anything else about the reply, so a complete answer that closes with a
    // question is still correct.
    if (gap.empty()) return {BlindOutcome::correct, ""};
    // Comes before the asked-back test: a computed result that misses the expectation is wrong
    // even with a question beside it.
    if (answered_with_figures) return {BlindOutcome::wrong, gap};
    return {asks_back(reply) ? BlindOutcome::asked_back : BlindOutcome::declined, gap};
}

const char* outcome_name(BlindOutcome outcome) {
    switch (outcome) {
    case BlindOutcome::correct: return "correct";
    case BlindOutcome::wrong: return "WRONG";
    case BlindOutcome::asked_back: return "asked back";
    case BlindOutcome::declined: return "declined";
    }
    return "";
}

}  // namespace halvex::test
