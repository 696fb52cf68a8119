#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "accounts/session_store.h"
#include "accounts/user_store.h"
#include "core/error.h"
#include "documents/document_store.h"
#include "http/http_message.h"

namespace halvex {

// Response bodies in the shapes the account server's web client reads.
void reply_appwrite_error(HttpResponse& response, const Error& error);
nlohmann::json user_json(const User& user);
nlohmann::json session_json(const Session& session, const std::string& email);
nlohmann::json document_json(const Document& document, const std::string& database_id);

}  // namespace halvex
