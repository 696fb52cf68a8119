#include "accounts/sign_in_limiter.h"

#include <algorithm>
#include <cctype>

namespace halvex {

SignInLimiter::SignInLimiter(std::size_t max_attempts, std::chrono::seconds window)
    : m_max_attempts(max_attempts), m_window(window) {}

void SignInLimiter::forget_stale(Clock::time_point now) {
    for (auto entry = m_attempts.begin(); entry != m_attempts.end();) {
        auto& times = entry->second;
        while (!times.empty() && now - times.front() >= m_window) times.pop_front();
        entry = times.empty() ? m_attempts.erase(entry) : std::next(entry);
    }
}

bool SignInLimiter::try_attempt(const std::string& email, const std::string& address) {
    std::string key = email;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    key += '|' + address;
    std::lock_guard lock(m_mutex);
    Clock::time_point now = Clock::now();
    forget_stale(now);
    auto& times = m_attempts[key];
    if (times.size() >= m_max_attempts) return false;
    times.push_back(now);
    return true;
}

}  // namespace halvex
