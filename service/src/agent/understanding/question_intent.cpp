/*
 * Matches a question's words against fixed word lists to find readings that are about the
 * workspace itself, its sources, its plan or an action, and ranks them by strength of fit. Each
 * reading function judges the same words on its own, so one question can yield several readings.
 * keyword_readings gathers and sorts them, and two switches turn an intent into text for the user.
 */
#include "agent/understanding/question_intent.h"

#include <algorithm>

namespace halvex {

namespace {

// The words of `candidates` that the question holds.
std::vector<std::string> held(const Words& w, std::initializer_list<const char*> candidates) {
    std::vector<std::string> found;
    // The result follows the order of the candidates, not of the question.
    for (const char* word : candidates)
        if (w.has(word)) found.push_back(word);
    return found;
}

KeywordReading sources_reading(const Words& w) {
    std::vector<std::string> words = held(w, {"data", "source", "set", "dataset", "integration", "connected"});
    bool names_sources = w.has_phrase({"data", "source"}) || w.has_phrase({"data", "set"}) || w.has("dataset") || w.has("source") ||
                         w.has_any({"integration", "connected"});
    // "data" or "set" alone gets this far in the word list but gives no reading; it takes the
    // pair, or a word such as "dataset".
    if (!names_sources) return {};
    // "connected" is in both tests, so it reaches the phrase fit by itself, while a bare
    // "integration" stays a keyword.
    bool asks_for_list = w.has_any({"what", "which", "list", "my", "our", "summarise", "summarize", "show", "all", "connected"});
    return {Intent::sources, asks_for_list ? Fit::phrase : Fit::keyword, words};
}

KeywordReading plan_reading(const Words& w) {
    std::vector<std::string> words = held(w, {"plan", "billing", "credit", "subscription", "token", "usage", "quota", "allowance", "limit"});
    if (words.empty()) return {};
    // The product's own name, or the person asking about themselves ("what plan am I on", "my token
    // limit"): records are about others, so this outranks a column of the same name.
    if (w.has("halvex") || w.has_phrase({"ai", "token"}) || w.has_phrase({"ai", "credit"}) || w.has_phrase({"ai", "usage"}) ||
        w.has_phrase({"ai", "allowance"}) || w.has_any({"my", "i", "me", "am"}))
        return {Intent::plan_usage, Fit::named, words};
    // The organisation's plan: "our billing", "how many tokens have we used".
    bool own = w.has("our") || (w.has("we") && w.has_any({"used", "use", "left", "remaining", "consumed", "on"}));
    return {Intent::plan_usage, own ? Fit::phrase : Fit::keyword, words};
}

KeywordReading workspace_reading(const Words& w) {
    std::vector<std::string> words = held(w, {"workspace", "company", "business"});
    // "about us" can match while the word list is empty, so a reading here may carry no words.
    bool phrase = w.has("workspace") || w.has_phrase({"my", "business"}) || w.has_phrase({"our", "business"}) ||
                  w.has_phrase({"about", "us"}) || w.has_phrase({"my", "company"}) || w.has_phrase({"our", "company"});
    if (phrase) return {Intent::workspace, Fit::phrase, words};
    if (w.has("company")) return {Intent::workspace, Fit::keyword, words};
    return {};
}

}  // namespace

std::vector<KeywordReading> keyword_readings(const Words& w) {
    std::vector<KeywordReading> readings;
    for (KeywordReading reading : {sources_reading(w), plan_reading(w), workspace_reading(w)})
        if (reading.fit != Fit::none) readings.push_back(std::move(reading));
    if (asks_for_action(w)) readings.push_back({Intent::action, Fit::phrase, {}});
    // The strongest fit comes first. The sort must be stable so that equal fits keep the order
    // above: sources, plan, workspace, then action.
    std::stable_sort(readings.begin(), readings.end(), [](const KeywordReading& a, const KeywordReading& b) { return a.fit > b.fit; });
    return readings;
}

std::string what_it_reads(Intent intent) {
    switch (intent) {
        case Intent::sources: return "the list of your data sources";
        case Intent::plan_usage: return "your Halvex plan and AI usage";
        case Intent::workspace: return "your workspace description";
        // An action has no description of its own and ends up here; question_for likewise gives it
        // an empty string.
        default: return "something else";
    }
}

std::string question_for(Intent intent) {
    switch (intent) {
        case Intent::sources: return "Which data sources does my workspace have?";
        case Intent::plan_usage: return "What is my Halvex plan and AI token usage?";
        case Intent::workspace: return "Describe my workspace";
        default: return "";
    }
}

// Only the opening word counts, after a lead-in is skipped: "can you send it" moves to index 2 and
// matches "send", while "who can send it" does not match.
bool asks_for_action(const Words& w) {
    static const char* verbs[] = {"draft", "write", "send", "email", "compose", "book", "schedule", "delete", "remove", "call", "post",
                                  "publish", "translate", "reply"};
    if (w.list.empty()) return false;
    std::size_t first = w.list[0] == "please" || w.list[0] == "can" || w.list[0] == "could" ? 1 : 0;
    if (first == 1 && first < w.list.size() && w.list[first] == "you") ++first;
    // A question that is only a lead-in, such as "could you", has nothing left to index.
    if (first >= w.list.size()) return false;
    for (const char* verb : verbs)
        if (w.list[first] == verb) return true;
    return false;
}

}  // namespace halvex
