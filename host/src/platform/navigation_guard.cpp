#include "navigation_guard.h"

#include "core/app_config.h"
#include "core/host_log.h"
#include "main_thread.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace halvex::platform {
namespace {

constexpr std::string_view kLogTarget = "halvex_agent::navigation_guard";
// Addresses may be megabytes long; the log keeps their start.
constexpr std::size_t kLoggedUriChars = 200;

// Our origin's documents, blobs made by our pages, and the empty documents of new frames.
bool is_own_document(std::string_view uri) {
    const std::string own = std::string(app_config::kOrigin) + "/";
    return uri.substr(0, own.size()) == own || uri.substr(0, 5 + own.size()) == "blob:" + own ||
           uri == "about:blank" || uri == "about:srcdoc";
}

// Tells the page that an address could not be opened outside, with the event the link script fires.
void report_open_failure(WebKitWebView* web_view, const std::string& address, const std::string& reason) {
    const nlohmann::json detail{{"address", address}, {"reason", reason}};
    const std::string script = "window.dispatchEvent(new CustomEvent('halvex:open-failed', { detail: " +
                               detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + " }));";
    webkit_web_view_evaluate_javascript(web_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The external opener as the page's own link script calls it, so that the same checks apply, and
// the page hears of a failure as it does from the link script.
void hand_to_external_opener(Bridge& bridge, WebKitWebView* web_view, const std::string& uri) {
    const CallContext own_page{std::string(app_config::kMainWindowLabel), std::string(app_config::kOrigin), true};
    g_object_ref(web_view);
    bridge.invoke(own_page, "plugin:shell|open", {{"path", uri}}, [uri, web_view](BridgeResult result) {
        if (!result.ok) {
            host_log(kLogTarget, LogLevel::Warn,
                     "did not open " + uri.substr(0, kLoggedUriChars) + " outside: " + result.error);
        }
        run_on_main_thread([uri, web_view, result = std::move(result)] {
            if (!result.ok) report_open_failure(web_view, uri, result.error);
            g_object_unref(web_view);
        });
    });
}

gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer bridge) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
    if (uri == nullptr || is_own_document(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    const std::string address(uri);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
        host_log(kLogTarget, LogLevel::Warn, "kept the window from leaving for " + address.substr(0, kLoggedUriChars));
        hand_to_external_opener(*static_cast<Bridge*>(bridge), web_view, address);
    } else {
        host_log(kLogTarget, LogLevel::Warn, "blocked a frame of another origin: " + address);
    }
    return TRUE;
}

// A top-level navigation elsewhere that fails before any response (no such host, no network, a
// scheme the web view does not load) never reached the response check: the window keeps its page
// instead of an error page, and the address goes to the opener all the same. A load stopped by the
// check above was handed over already.
gboolean on_load_failed(WebKitWebView* web_view, WebKitLoadEvent /*event*/, const char* uri, GError* error,
                        gpointer bridge) {
    if (uri == nullptr || is_own_document(uri)) return FALSE;
    if (!g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        const std::string address(uri);
        host_log(kLogTarget, LogLevel::Warn, "kept the window from leaving for " + address.substr(0, kLoggedUriChars));
        hand_to_external_opener(*static_cast<Bridge*>(bridge), web_view, address);
    }
    return TRUE;
}

}  // namespace

void install_navigation_guard(WebKitWebView* web_view, Bridge& bridge) {
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), &bridge);
    g_signal_connect(web_view, "load-failed", G_CALLBACK(on_load_failed), &bridge);
}

}  // namespace halvex::platform
