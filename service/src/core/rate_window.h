#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace halvex {

// Counts events per key (a client address, an e-mail address) in a sliding window and says when a key
// has reached its limit. Thread-safe; keys whose events have all left the window are forgotten.
class RateWindow {
public:
    using Clock = std::chrono::steady_clock;

    RateWindow(std::size_t limit, std::chrono::seconds window);

    // How long `key` must wait before its next event is admitted, or nothing when it may go ahead now.
    std::optional<std::chrono::seconds> wait_for(const std::string& key);
    // Records an event of `key`.
    void record(const std::string& key);
    // Records an event when `key` is within its limit; otherwise records nothing and says how long to wait.
    std::optional<std::chrono::seconds> try_record(const std::string& key);

private:
    std::optional<std::chrono::seconds> wait_locked(const std::string& key, Clock::time_point now);
    void forget_stale(Clock::time_point now);

    std::size_t m_limit;
    std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::map<std::string, std::deque<Clock::time_point>> m_events;
    std::size_t m_calls = 0;
};

// "in 1 minute", "in 14 minutes", "in 45 seconds": when to try again, for messages to people.
std::string retry_phrase(std::chrono::seconds wait);

}  // namespace halvex
