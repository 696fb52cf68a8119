#pragma once

#include <optional>
#include <string>

#include "app/service_context.h"
#include "core/result.h"

namespace halvex {

inline constexpr std::size_t max_organisation_name_length = 128;

struct RegistrationRequest {
    std::string name;
    std::string email;
    std::string password;
    std::string organisation_name;
    // Stored as the organisation's "workspace_context" when present.
    std::optional<std::string> description;
    // Where the request came from: registrations are limited per client address.
    std::string client_address;
};

struct RegisteredAccount {
    std::string user_id;
    std::string organisation_id;
    std::string email;
    std::string organisation_name;
};

// Why an organisation name is refused, or nothing when it is acceptable (after trimming).
std::optional<std::string> organisation_name_problem(const std::string& name);

// Creates an organisation owned by the user, with the owner membership the way onboarding writes
// them, and the "workspace_context" when a description is given.
Status create_owned_workspace(const ServiceContext& context, const std::string& user_id, const std::string& email,
                              const std::string& organisation_id, const std::string& organisation_name,
                              const std::optional<std::string>& description);

// Counts the attempt against the client address's registrations (429 beyond the deployment's limit),
// then creates the account (the account API's e-mail and password rules and hashing), then its
// organisation and the owner membership the way onboarding writes them, and the workspace context
// when a description is given. The account comes first, so an address already in use (409, "An
// account with this e-mail address already exists. …") leaves nothing behind.
Result<RegisteredAccount> register_account(const ServiceContext& context, const RegistrationRequest& request);

}  // namespace halvex
