#include "decisions/action_words.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace halvex {

namespace {

constexpr std::array<std::string_view, 26> changing_verbs = {
    "delete", "remove", "update", "edit",  "rename", "change",     "insert", "write",  "drop",  "erase",  "clear",  "overwrite", "replace",
    "move",   "merge",  "modify", "purge", "wipe",   "truncate",   "reset",  "import", "ingest", "upload", "store", "save",      "disconnect"};

constexpr std::array<std::string_view, 17> question_openers = {"how", "what", "why",  "when", "which", "who", "where", "whose", "did",
                                                               "does", "do",  "is",   "are",  "was",   "were", "has",  "have"};

// Words after which a verb is a request: "please delete", "want to delete", "can you delete".
constexpr std::array<std::string_view, 3> request_leads = {"please", "to", "you"};

// How far into the sentence a verb still reads as the request itself ("delete …", "now delete …").
constexpr std::size_t request_reach = 3;

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

bool asks_to_change_data(const Words& words) {
    if (words.list.empty() || among(question_openers, words.list.front())) return false;
    for (std::size_t at = 0; at < words.list.size(); ++at) {
        if (!among(changing_verbs, words.list[at])) continue;
        if (at < request_reach || among(request_leads, words.list[at - 1])) return true;
    }
    return false;
}

bool asks_to_keep_in_analytics(const Words& words) {
    return words.has_any({"import", "ingest", "save", "store", "keep", "analytic", "dataset"});
}

bool asks_to_keep_in_knowledge(const Words& words) { return words.has("knowledge"); }

}  // namespace halvex
