/*
 * Keeps a bounded queue of notification ids with their click data, oldest first. An entry may gain
 * a token later and leaves when taken, forgotten or pushed out by newer ones. The public methods
 * hold the mutex for their whole body, because find does no locking itself.
 */
#include "notification_clicks.h"

#include <algorithm>

namespace halvex {

std::deque<NotificationClicks::Entry>::iterator NotificationClicks::find(std::uint32_t id) {
    return std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
}

void NotificationClicks::remember(std::uint32_t id, std::string route) {
    std::lock_guard lock(m_mutex);
    // Removing the old entry first keeps ids unique, and a repeated id in a full queue then pushes
    // out no other.
    if (auto found = find(id); found != m_entries.end()) m_entries.erase(found);
    if (m_entries.size() == kCapacity) m_entries.pop_front();
    m_entries.push_back({id, {std::move(route), {}}});
}

void NotificationClicks::note_activation_token(std::uint32_t id, std::string token) {
    std::lock_guard lock(m_mutex);
    if (auto found = find(id); found != m_entries.end()) found->click.activation_token = std::move(token);
}

std::optional<NotificationClick> NotificationClicks::take(std::uint32_t id, std::string_view action) {
    std::lock_guard lock(m_mutex);
    auto found = find(id);
    // Any other action leaves the entry in place for a later call.
    if (action != "default" || found == m_entries.end()) return std::nullopt;
    NotificationClick click = std::move(found->click);
    m_entries.erase(found);
    return click;
}

void NotificationClicks::forget(std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    if (auto found = find(id); found != m_entries.end()) m_entries.erase(found);
}

}  // namespace halvex
