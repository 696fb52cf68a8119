#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace halvex {

// Bounds how many requests of one kind run at once: per caller (a user, or a client address for a
// request without one) and for all callers together, so that one caller cannot take every worker and
// one kind of request cannot take more than its share of them. A request beyond either bound is turned
// away at once instead of waiting for a worker. Thread-safe.
class ConcurrencyGate {
public:
    // Holds a place while it lives.
    class Pass {
    public:
        Pass(ConcurrencyGate& gate, std::string caller) : m_gate(&gate), m_caller(std::move(caller)) {}
        Pass(Pass&& other) noexcept : m_gate(other.m_gate), m_caller(std::move(other.m_caller)) { other.m_gate = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass() {
            if (m_gate) m_gate->leave(m_caller);
        }

    private:
        ConcurrencyGate* m_gate;
        std::string m_caller;
    };

    ConcurrencyGate(std::size_t per_caller, std::size_t in_all) : m_per_caller(per_caller), m_in_all(in_all) {}

    // A place for `caller`; nothing when the caller, or everyone together, already has as many as allowed.
    std::optional<Pass> enter(const std::string& caller);

private:
    void leave(const std::string& caller);

    std::size_t m_per_caller;
    std::size_t m_in_all;
    std::mutex m_mutex;
    std::size_t m_running = 0;
    std::map<std::string, std::size_t> m_running_by_caller;
};

}  // namespace halvex
