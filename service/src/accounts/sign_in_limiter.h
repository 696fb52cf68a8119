#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace halvex {

// Counts sign-in attempts per e-mail address and client address in a sliding window; beyond the
// limit further attempts are refused until old ones leave the window.
class SignInLimiter {
public:
    SignInLimiter(std::size_t max_attempts, std::chrono::seconds window);

    // Records an attempt and tells whether it is within the limit.
    bool try_attempt(const std::string& email, const std::string& address);

private:
    using Clock = std::chrono::steady_clock;
    void forget_stale(Clock::time_point now);

    std::size_t m_max_attempts;
    std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::map<std::string, std::deque<Clock::time_point>> m_attempts;
};

}  // namespace halvex
