#pragma once
// Remembers where a click on each shown notification leads, until the notification is clicked or
// closed. The notification daemon reports both by the id it gave the notification.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

struct NotificationClick {
    std::string route;
    // The daemon's activation token for the click, empty when it sent none; lets the window take the
    // focus where the desktop guards against focus stealing.
    std::string activation_token;
};

// Thread-safe: notifications are shown from worker threads, clicks arrive on the window's thread.
class NotificationClicks {
public:
    // At most this many notifications are remembered; the oldest are forgotten first.
    static constexpr std::size_t kCapacity = 64;

    void remember(std::uint32_t id, std::string route);
    void note_activation_token(std::uint32_t id, std::string token);
    // The click of the notification's default action; the notification is then forgotten. Other
    // actions and unknown ids lead nowhere.
    std::optional<NotificationClick> take(std::uint32_t id, std::string_view action);
    void forget(std::uint32_t id);

private:
    struct Entry {
        std::uint32_t id;
        NotificationClick click;
    };
    std::deque<Entry>::iterator find(std::uint32_t id);

    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

}  // namespace halvex
