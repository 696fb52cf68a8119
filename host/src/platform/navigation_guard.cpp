#include "navigation_guard.h"

#include "core/app_config.h"
#include "core/host_log.h"

#include <string>
#include <string_view>

namespace halvex::platform {
namespace {

bool is_own_origin(std::string_view uri) {
    const std::string prefix = std::string(app_config::kOrigin) + "/";
    return uri.substr(0, prefix.size()) == prefix;
}

gboolean on_decide_policy(WebKitWebView* /*web_view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer /*user_data*/) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
    if (uri == nullptr || is_own_origin(uri)) return FALSE;
    host_log("halvex_agent::navigation_guard", LogLevel::Warn, std::string("blocked a frame of another origin: ") + uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void install_navigation_guard(WebKitWebView* web_view) {
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace halvex::platform
