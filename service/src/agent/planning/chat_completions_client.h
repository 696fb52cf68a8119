#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "agent/planning/analyst_model_settings.h"
#include "core/result.h"

namespace halvex {

// Sends one chat-completions request (POST {url}/chat/completions, the key as a bearer token when
// there is one) under the integration rules: https or http on this machine, no redirects, no proxy,
// the configured time-out, a reply of at most max_reply_bytes. Answers the first choice's message
// text, or an error whose message says in plain words what went wrong (never the key).
Result<std::string> complete_chat(const AnalystModelSettings& settings, const nlohmann::json& request);

}  // namespace halvex
