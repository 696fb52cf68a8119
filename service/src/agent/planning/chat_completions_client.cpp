/*
 * Turns the model settings into limits for one outbound POST, sends it and unpacks the reply level
 * by level. A failed call, a status outside 200 to 299 and a reply of the wrong shape come back
 * under the same 502 error code and differ only in their message.
 */
#include "agent/planning/chat_completions_client.h"

#include "core/json_depth.h"
#include "integrations/outbound_http.h"

namespace halvex {

namespace {

Error model_error(const std::string& message) { return Error{502, "model_unavailable", message}; }

}  // namespace

Result<std::string> complete_chat(const AnalystModelSettings& settings, const nlohmann::json& request) {
    IntegrationSettings limits;
    limits.allow_loopback = true;  // the deployment chose this server itself; user data never sets it
    limits.timeout = settings.timeout;
    limits.request_timeout = settings.timeout + std::chrono::seconds(1);
    limits.max_response_bytes = settings.max_reply_bytes;
    OutboundHttp http(limits);

    OutboundRequest call{"POST", settings.completions_url(), {{"Content-Type", "application/json"}, {"Accept", "application/json"}}, request.dump()};
    // Without a key the header is left out altogether rather than sent with an empty token.
    if (!settings.key.empty()) call.headers.emplace_back("Authorization", "Bearer " + settings.key);
    auto reply = http.send(call);
    if (!reply) return model_error(reply.error().message);
    if (reply->status < 200 || reply->status >= 300)
        return model_error("The model server answered with status " + std::to_string(reply->status) + " instead of a reply.");

    nlohmann::json body = parse_outside_json(reply->body);
    if (!body.is_object()) return model_error("The model server's reply is not a chat-completions reply (not JSON).");
    // value() throws on anything but an object, hence the check before it. It returns a copy,
    // which the const reference keeps alive to the end of the function; a missing member becomes
    // null and fails the next check.
    const nlohmann::json& choices = body.value("choices", nlohmann::json());
    if (!choices.is_array() || choices.empty() || !choices[0].is_object())
        return model_error("The model server's reply holds no answer (no choices).");
    const nlohmann::json& message = choices[0].value("message", nlohmann::json());
    if (!message.is_object() || !message.value("content", nlohmann::json()).is_string())
        return model_error("The model server's reply holds no answer text.");
    return message["content"].get<std::string>();
}

}  // namespace halvex
