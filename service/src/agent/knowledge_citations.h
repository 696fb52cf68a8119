#pragma once

#include <string>
#include <vector>

#include "knowledge/knowledge_store.h"

namespace halvex {

// The names of the user's knowledge documents whose text holds at least half of the question's
// meaningful words (at most three, best first).
std::vector<std::string> cited_knowledge_documents(KnowledgeStore& knowledge, const std::string& user_id, const std::string& question);

}  // namespace halvex
