#pragma once
// Names shared by the message channel and the scripts injected into pages.

namespace halvex::platform {

// The isolated script world that alone holds the host's message handler.
inline constexpr const char* kBridgeWorld = "halvex-bridge";
// window.webkit.messageHandlers.<name> inside that world.
inline constexpr const char* kBridgeHandler = "halvexBridge";

}  // namespace halvex::platform
