/*
 * Counts running and waiting hashes under one mutex, so a request runs, queues or is refused.
 */
#include "accounts/password_hash_gate.h"

namespace halvex {

std::optional<PasswordHashGate::Turn> PasswordHashGate::enter() {
    std::unique_lock lock(m_mutex);
    if (m_running >= m_running_limit) {
        if (m_waiting >= m_waiting_limit) return std::nullopt;
        ++m_waiting;
        // A newcomer may take the freed slot first, so the limit is checked again on waking.
        m_turn.wait(lock, [this] { return m_running < m_running_limit; });
        --m_waiting;
    }
    ++m_running;
    return std::optional<Turn>(std::in_place, *this);
}

void PasswordHashGate::leave() {
    {
        std::lock_guard lock(m_mutex);
        --m_running;
    }
    m_turn.notify_one();
}

}  // namespace halvex
