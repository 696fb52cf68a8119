#pragma once

#include <optional>
#include <string>

#include "app/service_context.h"
#include "core/result.h"
#include "onboarding/account_registration.h"
#include "onboarding/registration_sessions.h"

namespace halvex {

// Steps of the registration conversation, each named after the question the agent has just asked:
// "greet" (the greeting, asking for the user's name), "company", "email", "password", then "done".
namespace registration_step {
inline constexpr const char* greet = "greet";
inline constexpr const char* company = "company";
inline constexpr const char* email = "email";
inline constexpr const char* password = "password";
inline constexpr const char* done = "done";
}  // namespace registration_step

struct RegistrationTurn {
    RegistrationDraft draft;  // the state after the turn; its step is the question now asked
    std::string reply;        // the agent's words; never repeats a password
    std::optional<RegisteredAccount> registered;  // set once the account and workspace exist
};

// The greeting that opens a conversation. `restarted` explains that an earlier one had expired.
RegistrationTurn opening_turn(bool restarted = false);

// Takes the user's answer to the question of `draft.step`. A valid answer moves to the next question;
// an invalid one asks again with the reason. The answer to "password" creates the account, its
// organisation, the owner membership and the workspace context; it counts as a registration of
// `client_address`. Whether an e-mail address is taken is only told then, so the conversation is no
// faster way to probe addresses than the limited registration itself.
Result<RegistrationTurn> answer_turn(const ServiceContext& context, RegistrationDraft draft, const std::string& answer,
                                     const std::string& client_address);

}  // namespace halvex
