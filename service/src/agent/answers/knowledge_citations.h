#pragma once

#include <string>
#include <vector>

#include "knowledge/knowledge_store.h"

namespace halvex {

// The words of a question that say what it is about (at least four letters, in their simple singular
// form, at most twelve), for matching knowledge documents and their passages.
std::vector<std::string> knowledge_terms(const std::string& question);

// The names of the user's knowledge documents whose text holds at least half of the question's
// meaningful words (at most three, best first).
std::vector<std::string> cited_knowledge_documents(KnowledgeStore& knowledge, const std::string& user_id, const std::string& question);

}  // namespace halvex
