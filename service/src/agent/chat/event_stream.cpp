/*
 * Writes named JSON objects as event-stream text and, after the first failed write, drops every
 * later event.
 */
#include "agent/chat/event_stream.h"

namespace halvex {

std::string event_text(const std::string& name, const nlohmann::json& data) {
    // Invalid UTF-8 is replaced because a strict dump would throw.
    return "event: " + name + "\ndata: " + data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n\n";
}

bool EventStream::send(const std::string& name, nlohmann::json data) {
    if (m_gone) return false;
    data["type"] = name;
    m_gone = !m_writer.write(event_text(name, data));
    return !m_gone;
}

}  // namespace halvex
