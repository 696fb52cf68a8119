#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace halvex::test {

// The JSON objects of the "data:" lines of an event stream, in order.
inline std::vector<nlohmann::json> events_of(const std::string& stream) {
    std::vector<nlohmann::json> events;
    std::size_t at = 0;
    while ((at = stream.find("data: ", at)) != std::string::npos) {
        std::size_t end = stream.find('\n', at);
        events.push_back(nlohmann::json::parse(stream.substr(at + 6, end - at - 6)));
        at = end;
    }
    return events;
}

inline std::vector<nlohmann::json> of_type(const std::vector<nlohmann::json>& events, const std::string& type) {
    std::vector<nlohmann::json> matching;
    for (const auto& event : events)
        if (event["type"] == type) matching.push_back(event);
    return matching;
}

// The answer text put together from the "token" events.
inline std::string answer_text(const std::vector<nlohmann::json>& events) {
    std::string text;
    for (const auto& token : of_type(events, "token")) text += token["content"].get<std::string>();
    return text;
}

}  // namespace halvex::test
