#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace halvex {

// Something notable the analyst found while working, shown beside its progress.
struct AgentFinding {
    std::string title;
    std::string severity;  // "high", "medium" or "low"
};

// The analyst's reply: Markdown for people, the structured result when it computed figures, and what
// it was built from.
struct AnalystAnswer {
    std::string markdown;
    nlohmann::json rich_response;  // {title, period, summary, components}; null without figures
    std::vector<std::string> source_names;
    std::vector<AgentFinding> findings;
    nlohmann::json query;        // the query the figures were computed from; kept for follow-ups; null without one
    nlohmann::json interaction;  // a question for the person ({kind, question, options | integration}); null when none
    std::string dataset;         // the stored dataset the answer is about (answered or asked back); empty for none
};

}  // namespace halvex
