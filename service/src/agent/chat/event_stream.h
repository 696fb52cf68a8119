#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "http/http_message.h"

namespace halvex {

// Writes server-sent events ("event: <name>" and one "data:" line of JSON holding the same `type`),
// one chunk per event, and remembers when the client has gone.
class EventStream {
public:
    explicit EventStream(BodyWriter& writer) : m_writer(writer) {}

    bool send(const std::string& name, nlohmann::json data);
    bool gone() const { return m_gone; }

private:
    BodyWriter& m_writer;
    bool m_gone = false;
};

// The text of one event as it goes over the wire.
std::string event_text(const std::string& name, const nlohmann::json& data);

}  // namespace halvex
