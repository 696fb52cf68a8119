#pragma once

#include <optional>
#include <string>
#include <vector>

#include "agent/answers/analyst_answer.h"

namespace halvex {

// A knowledge document's name and (the first part of) its text.
struct KnowledgeText {
    std::string name;
    std::string text;
};

// Answers a question from the passage of the documents that states it: the document's name and the
// sentence quoted (bounded), led by the figure itself for "how many / how long / how much" questions
// ("**30 days**, according to …"). A question naming a document to summarise gets its opening
// sentences. When no sentence answers, declines and lists no source. None without documents.
std::optional<AnalystAnswer> answer_from_knowledge(const std::string& question, const std::vector<KnowledgeText>& documents);

}  // namespace halvex
