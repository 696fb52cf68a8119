/*
 * Counts running requests under one mutex: enter checks both bounds before raising either count,
 * and the Pass it returns calls leave when destroyed.
 */
#include "core/concurrency_gate.h"

namespace halvex {

std::optional<ConcurrencyGate::Pass> ConcurrencyGate::enter(const std::string& caller) {
    std::lock_guard lock(m_mutex);
    if (m_running >= m_in_all) return std::nullopt;
    std::size_t& own = m_running_by_caller[caller];
    if (own >= m_per_caller) return std::nullopt;
    ++own;
    ++m_running;
    return std::optional<Pass>(std::in_place, *this, caller);
}

void ConcurrencyGate::leave(const std::string& caller) {
    std::lock_guard lock(m_mutex);
    --m_running;
    auto own = m_running_by_caller.find(caller);
    // Dropping a caller's entry at zero keeps the map to callers with running requests.
    if (own != m_running_by_caller.end() && --own->second == 0) m_running_by_caller.erase(own);
}

}  // namespace halvex
