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

std::size_t top_count(const Words& w) {
    std::size_t at = w.find("top");
    if (at + 1 >= w.list.size()) return 5;
    const std::string& next = w.list[at + 1];
    if (next.empty() || next.size() > 2 || next.find_first_not_of("0123456789") != std::string::npos) return 5;
    std::size_t n = static_cast<std::size_t>(std::stoi(next));
    return n == 0 ? 5 : (n > 20 ? 20 : n);
}

}  // namespace

QuestionIntent intent_of(const Words& w) {
    if (asks_about_sources(w)) return {Intent::sources};
    if (w.has_any({"plan", "billing", "usage", "credit", "subscription", "token"})) return {Intent::plan_usage};
    if (asks_about_workspace(w)) return {Intent::workspace};
    if (w.has_any({"trend", "monthly", "growth"}) || w.has_phrase({"by", "month"}) || w.has_phrase({"per", "month"}) ||
        w.has_phrase({"each", "month"}) || w.has_phrase({"over", "time"}))
        return {Intent::trend};
    if (w.has_any({"top", "best", "most", "biggest", "largest", "highest", "leading"})) return {Intent::top, top_count(w)};
    if (w.has_any({"average", "mean", "avg"})) return {Intent::average};
    if (w.has_phrase({"how", "many"}) || w.has_phrase({"number", "of"}) || w.has("count")) return {Intent::count};
    if (w.has_any({"summarise", "summarize", "summary", "report", "overview", "brief", "briefing", "highlight", "attention",
                   "analyse", "analyze", "changed", "performance"}))
        return {Intent::overview};
    if (w.has_any({"total", "sum", "revenue", "sale", "turnover", "income"}) || w.has_phrase({"how", "much"})) return {Intent::total};
    return {Intent::unknown};
}

bool reads_records(Intent intent) {
    switch (intent) {
        case Intent::count:
        case Intent::total:
        case Intent::average:
        case Intent::top:
        case Intent::trend:
        case Intent::overview: return true;
        default: return false;
    }
}

}  // namespace halvex
