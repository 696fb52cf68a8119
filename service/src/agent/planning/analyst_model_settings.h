#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "app/deploy_profile.h"
#include "core/result.h"

namespace halvex {

// The language model server the analyst may ask to plan a query it could not read itself: any server
// speaking the OpenAI-compatible chat-completions protocol. ANALYST_MODEL_URL (the API's base URL,
// e.g. http://127.0.0.1:11434/v1) and ANALYST_MODEL (the model's name) come from the deployment
// profile or the environment (which overrides it); ANALYST_MODEL_KEY, sent as a bearer token, comes
// from the environment only and is never logged or shown. ANALYST_MODEL_TIMEOUT_SECONDS (default 30)
// bounds the one call of a question. Without a URL and a model there is no model.
struct AnalystModelSettings {
    std::string url;    // without a trailing "/"
    std::string model;
    std::string key;
    std::chrono::seconds timeout{30};
    std::size_t max_reply_bytes = 64 * 1024;

    bool configured() const { return !url.empty() && !model.empty(); }
    // "127.0.0.1:11434": where the model's requests go, safe to show (no user, path or query).
    std::string host() const;
    // "{url}/chat/completions".
    std::string completions_url() const { return url + "/chat/completions"; }
};

// Reads the settings; an error names the setting that is wrong (a URL that is not https, or http on
// this machine; one of URL and model without the other; a time-out outside 1 to 300 seconds).
Result<AnalystModelSettings> read_analyst_model_settings(const DeployProfile& profile);

}  // namespace halvex
