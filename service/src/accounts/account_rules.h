#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "accounts/password_hash_gate.h"
#include "accounts/user_store.h"
#include "core/result.h"

namespace halvex {

// What a new e-mail/password account must satisfy, wherever it is created (the account API, the
// registration form, the registration conversation).
inline constexpr std::size_t min_password_length = 8;
inline constexpr std::size_t max_password_length = 256;
inline constexpr std::size_t max_name_length = 128;

// Each answers why the value is refused, or nothing when it is acceptable.
std::optional<std::string> email_problem(const std::string& email);
std::optional<std::string> password_problem(const std::string& password);
std::optional<std::string> name_problem(const std::string& name);

// A 400 in the account server's wording: "Invalid `<name>` param: <why>".
Error invalid_param(const std::string& name, const std::string& why);

// The 503 of a request turned away because too many password hashes are already waiting.
Error hashing_busy();

// Checks e-mail, password and name, hashes the password (when `hashing` gives a turn) and stores the
// user under `id`. Fails with 400 for a refused value, 503 when hashing is busy and 409
// user_already_exists when the id or address is taken.
Result<User> create_password_account(UserStore& users, PasswordHashGate& hashing, const std::string& id,
                                     const std::string& email, const std::string& password, const std::string& name);

}  // namespace halvex
