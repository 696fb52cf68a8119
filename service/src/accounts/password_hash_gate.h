#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace halvex {

// Bounds the slow password hashes (sign-in, account creation): at most `running` at once and
// `waiting` more queued for a turn. A request beyond that is turned away at once, so a flood of
// sign-ins waits among itself and never takes every worker thread from other requests.
class PasswordHashGate {
public:
    // Holds a turn while it lives.
    class Turn {
    public:
        explicit Turn(PasswordHashGate& gate) : m_gate(&gate) {}
        Turn(Turn&& other) noexcept : m_gate(other.m_gate) { other.m_gate = nullptr; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (m_gate) m_gate->leave();
        }

    private:
        PasswordHashGate* m_gate;
    };

    PasswordHashGate(std::size_t running, std::size_t waiting) : m_running_limit(running), m_waiting_limit(waiting) {}

    // Waits for a turn; nothing when the queue is full.
    std::optional<Turn> enter();

private:
    void leave();

    std::size_t m_running_limit;
    std::size_t m_waiting_limit;
    std::size_t m_running = 0;
    std::size_t m_waiting = 0;
    std::mutex m_mutex;
    std::condition_variable m_turn;
};

}  // namespace halvex
