#pragma once

#include <string>

#include "documents/document_store.h"

namespace halvex {

// The user's knowledge dataset id, creating the dataset's `llm_user_settings` record ("Knowledge",
// a new dataset id) when the user has none. Safe to call repeatedly and concurrently: the record
// has a fixed id per user, so a second creation finds the first.
std::string ensure_knowledge_dataset(DocumentStore& documents, const std::string& user_id);

// Whether `dataset_id` is one of the user's knowledge datasets.
bool owns_knowledge_dataset(DocumentStore& documents, const std::string& user_id, const std::string& dataset_id);

}  // namespace halvex
