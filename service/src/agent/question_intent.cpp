/*
 * Decides from a question's words whether workspace settings or the records should answer it, and
 * whether it opens by asking for an action. The topic tests run in a fixed order and the first
 * match wins, with records as the fallback when none applies.
 */
#include "agent/question_intent.h"

#include <string>

namespace halvex {

namespace {

bool asks_about_sources(const Words& w) {
    return w.has_phrase({"data", "source"}) || w.has_phrase({"data", "set"}) || w.has("dataset") ||
           (w.has("source") && w.has_any({"what", "which", "list", "my", "our", "summarise", "summarize"})) ||
           w.has_any({"integration", "connected"});
}

bool asks_about_workspace(const Words& w) {
    return w.has_any({"workspace", "company"}) || w.has_phrase({"my", "business"}) || w.has_phrase({"our", "business"}) ||
           w.has_phrase({"about", "us"});
}

}  // namespace

QuestionIntent intent_of(const Words& w) {
    if (asks_about_sources(w)) return {Intent::sources};
    if (w.has_any({"plan", "billing", "credit", "subscription", "token"}) || w.has_phrase({"my", "usage"}) || w.has_phrase({"our", "usage"}))
        return {Intent::plan_usage};
    if (asks_about_workspace(w)) return {Intent::workspace};
    return {Intent::records};
}

bool asks_for_action(const Words& w) {
    static const char* verbs[] = {"draft", "write", "send", "email", "compose", "book", "schedule", "delete", "remove", "call", "post",
                                  "publish", "translate", "reply"};
    if (w.list.empty()) return false;
    // Skips one opening "please", "can" or "could" and then a "you", so "could you send it" is
    // judged by "send" at index 2. Only the word at this position is compared: a verb further on,
    // as in "how many did we send", does not count.
    std::size_t first = w.list[0] == "please" || w.list[0] == "can" || w.list[0] == "could" ? 1 : 0;
    if (first == 1 && first < w.list.size() && w.list[first] == "you") ++first;
    if (first >= w.list.size()) return false;
    for (const char* verb : verbs)
        if (w.list[first] == verb) return true;
    return false;
}

}  // namespace halvex
