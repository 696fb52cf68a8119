#pragma once
// The page → host message channel: receives calls from the bridge world, hands them to the Bridge
// with the caller's window, origin and frame, and replies asynchronously.

#include "core/bridge.h"

#include <webkit2/webkit2.h>

#include <string>

namespace halvex::platform {

class BridgeChannel {
public:
    BridgeChannel(Bridge& bridge, std::string window_label);
    BridgeChannel(const BridgeChannel&) = delete;
    BridgeChannel& operator=(const BridgeChannel&) = delete;

    // Registers the message handler in the bridge world of `content_manager`. The channel must
    // outlive the content manager's signal connection (it lives as long as the window).
    void attach(WebKitUserContentManager* content_manager);

private:
    static gboolean on_message(WebKitUserContentManager* content_manager, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);

    Bridge& m_bridge;
    std::string m_window_label;
};

}  // namespace halvex::platform
