/*
 * Keeps two separate failure counts, one keyed by lower-cased e-mail and one by client address;
 * the caller asks for the wait before an attempt and records the attempt when it fails.
 */
#include "accounts/sign_in_limiter.h"

#include <algorithm>
#include <cctype>

namespace halvex {

namespace {

std::string email_key(const std::string& email) {
    std::string key = email;
    // Taking unsigned char keeps bytes above 127 inside the range std::tolower accepts.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

}  // namespace

SignInLimiter::SignInLimiter(std::size_t failures_per_email, std::size_t failures_per_address, std::chrono::seconds window)
    : m_by_email(failures_per_email, window), m_by_address(failures_per_address, window) {}

std::optional<std::chrono::seconds> SignInLimiter::wait_for(const std::string& email, const std::string& address) {
    auto by_email = m_by_email.wait_for(email_key(email));
    auto by_address = m_by_address.wait_for(address);
    if (!by_email) return by_address;
    if (!by_address) return by_email;
    // Both limits hold at once, so the longer wait wins.
    return std::max(*by_email, *by_address);
}

void SignInLimiter::record_failure(const std::string& email, const std::string& address) {
    m_by_email.record(email_key(email));
    m_by_address.record(address);
}

}  // namespace halvex
