/*
 * Carries calls from page scripts to the Bridge and brings the answers back. A WebKit signal
 * delivers the message to handle, which checks its shape, builds the caller's context and invokes
 * the Bridge with a completion callback. That callback turns the result into JSON text and moves
 * to the main thread, where send_reply answers the page. The reply object and script context are
 * held by manual references from handle until send_reply.
 */
#include "bridge_channel.h"

#include "bridge_world.h"
#include "core/host_log.h"
#include "main_thread.h"
#include "page_json.h"

#include <string>
#include <utility>

namespace halvex::platform {
namespace {

constexpr std::string_view kLogTarget = "halvex_agent::bridge_channel";

// Yields an empty string when the property is missing or not a string. Both the property value and
// the converted characters are owned here and must be freed.
std::string string_property(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string text;
    if (jsc_value_is_string(value)) {
        gchar* chars = jsc_value_to_string(value);
        text = chars;
        g_free(chars);
    }
    g_object_unref(value);
    return text;
}

bool bool_property(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    // The type check comes first so that a truthy value such as 1 or "yes" does not count as true.
    const bool result = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    g_object_unref(value);
    return result;
}

std::string reply_json(const BridgeResult& result) {
    // The serialised value is spliced in as it is, so dump_page_json has to produce complete JSON
    // text.
    if (result.ok) return "{\"ok\":true,\"value\":" + dump_page_json(result.value) + "}";
    // Invalid UTF-8 in the error text is replaced; with the default handler dump would throw.
    return nlohmann::json{{"ok", false}, {"error", result.error}}.dump(-1, ' ', false,
                                                                       nlohmann::json::error_handler_t::replace);
}

// Hands the reply text to the page's pending promise; runs on the main thread.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    // Releases the references taken in handle, so this must run exactly once per message.
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
}

}  // namespace

BridgeChannel::BridgeChannel(Bridge& bridge, std::string window_label)
    : m_bridge(bridge), m_window_label(std::move(window_label)) {}

void BridgeChannel::attach(WebKitUserContentManager* content_manager) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, kBridgeHandler,
                                                                           kBridgeWorld);
    // The signal detail after the colons limits the connection to messages for this handler name.
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
    g_signal_connect(content_manager, signal.c_str(), G_CALLBACK(on_message), this);
}

gboolean BridgeChannel::on_message(WebKitUserContentManager* /*content_manager*/, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<BridgeChannel*>(self)->handle(message, reply);
    // Tells WebKit that the message is handled and the reply may come later.
    return TRUE;
}

void BridgeChannel::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    // WebKit's own reference may end when the signal handler returns, while the answer can arrive
    // afterwards.
    webkit_script_message_reply_ref(reply);
    // Reply values must be built in the context of the message that asked.
    auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    // Captures plain pointers, so copying the callback adds no references. The JSON text is built
    // on the thread that calls it, and only the text goes to the main thread. Rejected messages
    // are answered through it too, which keeps the page's promise from staying pending.
    auto done = [reply, context](BridgeResult result) {
        run_on_main_thread([reply, context, text = reply_json(result)] { send_reply(reply, context, text); });
    };

    if (!jsc_value_is_object(message)) {
        host_log(kLogTarget, LogLevel::Warn, "bridge message is not an object");
        done(BridgeResult::failure("malformed bridge call"));
        return;
    }
    // Origin and frame are read from the outer message, not from the call text, and a missing
    // topFrame counts as false.
    CallContext caller{m_window_label, string_property(message, "origin"), bool_property(message, "topFrame")};
    auto call = parse_page_json(string_property(message, "call"));
    if (!call || !call->is_object() || !call->contains("cmd") || !(*call)["cmd"].is_string()) {
        host_log(kLogTarget, LogLevel::Warn, "malformed bridge call from " + caller.origin);
        done(BridgeResult::failure("malformed bridge call"));
        return;
    }
    std::string cmd = (*call)["cmd"].get<std::string>();
    // Missing or null arguments become an empty object.
    nlohmann::json args = call->contains("args") && !(*call)["args"].is_null() ? std::move((*call)["args"])
                                                                               : nlohmann::json::object();
    m_bridge.invoke(caller, cmd, std::move(args), std::move(done));
}

}  // namespace halvex::platform
