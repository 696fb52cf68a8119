/*
 * Builds a chat question from a stored insight, leaving out the parts that are empty or
 * unreadable.
 */
#include "insights/investigation_prompt.h"

#include <nlohmann/json.hpp>

namespace halvex {

std::string investigation_prompt(const Insight& insight) {
    std::string prompt = "Investigate this insight from the AI Feed: \"" + insight.title + "\"";
    if (!insight.source_label.empty()) prompt += " (source: " + insight.source_label + ")";
    prompt += ".";
    if (!insight.description.empty()) prompt += "\n\n" + insight.description;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object.
    // The checks below then skip the reason instead of failing the whole prompt.
    nlohmann::json evidence = nlohmann::json::parse(insight.evidence_json, nullptr, false);
    if (evidence.is_object() && evidence.contains("whyGenerated") && evidence["whyGenerated"].is_string())
        prompt += "\n\nWhy it was flagged: " + evidence["whyGenerated"].get<std::string>();
    prompt += "\n\nCheck the figures against the records, explain what is behind it and what we should do next.";
    return prompt;
}

}  // namespace halvex
