#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/rate_window.h"

namespace halvex {

// Counts failed sign-ins per e-mail address (against guessing one account's password from many
// places) and per client address (against trying many accounts from one place). Successful sign-ins
// do not count, so the real user is never locked out by signing in, and a lock lasts only as long as
// the window.
class SignInLimiter {
public:
    SignInLimiter(std::size_t failures_per_email, std::size_t failures_per_address, std::chrono::seconds window);

    // How long this e-mail or client address must wait before another attempt, or nothing.
    std::optional<std::chrono::seconds> wait_for(const std::string& email, const std::string& address);
    void record_failure(const std::string& email, const std::string& address);

private:
    RateWindow m_by_email;
    RateWindow m_by_address;
};

}  // namespace halvex
