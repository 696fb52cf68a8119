/*
 * Keeps a queue of event times per key, oldest first, and decides from it whether one more event
 * fits into the window. wait_locked and forget_stale take no lock themselves and rely on the
 * caller holding m_mutex. Calling wait_for and then record leaves a gap where another thread can
 * get in; try_record does both under one lock.
 */
#include "core/rate_window.h"

#include <algorithm>

namespace halvex {

RateWindow::RateWindow(std::size_t limit, std::chrono::seconds window) : m_limit(limit), m_window(window) {}

void RateWindow::forget_stale(Clock::time_point now) {
    for (auto entry = m_events.begin(); entry != m_events.end();) {
        auto& times = entry->second;
        while (!times.empty() && now - times.front() >= m_window) times.pop_front();
        // Erasing invalidates the iterator, so the next one comes from erase itself.
        entry = times.empty() ? m_events.erase(entry) : std::next(entry);
    }
}

std::optional<std::chrono::seconds> RateWindow::wait_locked(const std::string& key, Clock::time_point now) {
    // A sweep over every key now and then keeps memory bounded by the traffic of one window.
    if (++m_calls % 256 == 0) forget_stale(now);
    auto found = m_events.find(key);
    if (found == m_events.end()) return std::nullopt;
    auto& times = found->second;
    while (!times.empty() && now - times.front() >= m_window) times.pop_front();
    if (times.size() < m_limit) return std::nullopt;
    // record does not check the limit, so a queue can exceed it. With a limit of 3 and 5 events,
    // times[2] must expire before 2 remain and a new one fits. Rounding up avoids sending the
    // caller back too early.
    auto left = std::chrono::ceil<std::chrono::seconds>(times[times.size() - m_limit] + m_window - now);
    return std::max(left, std::chrono::seconds(1));
}

std::optional<std::chrono::seconds> RateWindow::wait_for(const std::string& key) {
    std::lock_guard lock(m_mutex);
    return wait_locked(key, Clock::now());
}

void RateWindow::record(const std::string& key) {
    std::lock_guard lock(m_mutex);
    m_events[key].push_back(Clock::now());
}

std::optional<std::chrono::seconds> RateWindow::try_record(const std::string& key) {
    std::lock_guard lock(m_mutex);
    Clock::time_point now = Clock::now();
    if (auto wait = wait_locked(key, now)) return wait;
    m_events[key].push_back(now);
    return std::nullopt;
}

std::string retry_phrase(std::chrono::seconds wait) {
    long long seconds = wait.count();
    if (seconds < 60) return "in " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    // Rounds up, so 61 seconds reads as 2 minutes.
    long long minutes = (seconds + 59) / 60;
    return "in " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace halvex
