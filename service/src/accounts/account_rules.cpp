/*
 * Checks the values of a new account and stores it. Each check returns a message or nothing, and
 * create_password_account turns the first message into a 400 and stops there. Only values that
 * pass all three checks reach the slow hash, which needs a turn from the gate.
 */
#include "accounts/account_rules.h"

#include "crypto/password_hasher.h"

namespace halvex {

std::optional<std::string> email_problem(const std::string& email) {
    std::size_t at = email.find('@');
    bool valid = email.size() <= 254 && at != std::string::npos && at > 0 && at == email.rfind('@') &&
                 email.find('.', at) != std::string::npos && email.back() != '.' &&
                 email.find_first_of(" \t\r\n") == std::string::npos;
    if (valid) return std::nullopt;
    return "Value must be a valid email address";
}

std::optional<std::string> password_problem(const std::string& password) {
    if (password.size() >= min_password_length && password.size() <= max_password_length) return std::nullopt;
    return "Password must be between 8 and 256 characters long.";
}

std::optional<std::string> name_problem(const std::string& name) {
    if (name.size() <= max_name_length) return std::nullopt;
    return "Value must be a valid string and at most 128 chars";
}

Error invalid_param(const std::string& name, const std::string& why) {
    return bad_request("Invalid `" + name + "` param: " + why);
}

Error hashing_busy() {
    return {503, "general_server_busy", "The service is busy with other sign-ins. Please try again in a few seconds."};
}

Result<User> create_password_account(UserStore& users, PasswordHashGate& hashing, const std::string& id,
                                     const std::string& email, const std::string& password, const std::string& name) {
    if (auto problem = email_problem(email)) return invalid_param("email", *problem);
    if (auto problem = password_problem(password)) return invalid_param("password", *problem);
    if (auto problem = name_problem(name)) return invalid_param("name", *problem);
    std::string hash;
    {
        // The block gives the turn back once the hash is made, so the store's write does not keep
        // other hashes waiting.
        auto turn = hashing.enter();
        if (!turn) return hashing_busy();
        hash = PasswordHasher::hash(password);
    }
    return users.create(id, email, hash, name);
}

}  // namespace halvex
