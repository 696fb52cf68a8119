#include "onboarding/account_registration.h"

#include "accounts/account_rules.h"
#include "core/clock.h"
#include "crypto/unique_id.h"
#include "onboarding/trimmed_text.h"

namespace halvex {

std::optional<std::string> organisation_name_problem(const std::string& name) {
    std::string organisation = trimmed(name);
    if (organisation.empty()) return "An organisation name is required.";
    if (organisation.size() > max_organisation_name_length) return "The organisation name can be at most 128 characters long.";
    return std::nullopt;
}

Result<RegisteredAccount> register_account(const ServiceContext& context, const RegistrationRequest& request) {
    if (auto problem = organisation_name_problem(request.organisation_name)) return bad_request(*problem);
    std::string organisation_name = trimmed(request.organisation_name);
    auto user = create_password_account(context.users, unique_id(), request.email, request.password, trimmed(request.name));
    if (!user && user.error().type == "user_already_exists")
        return conflict("An account with this e-mail address already exists. Sign in instead.", "user_already_exists");
    if (!user) return user.error();

    std::string organisation_id = unique_id();
    std::string created_at = iso8601(now_ms());
    auto organisation = context.documents.create("organisations", organisation_id,
                                                 {{"name", organisation_name}, {"email", user->email}, {"plan", "free"},
                                                  {"status", "active"}, {"created_at", created_at}},
                                                 user->id);
    if (!organisation) return organisation.error();
    auto membership = context.documents.create(
        "user_organisations", unique_id(),
        {{"user_id", user->id}, {"organisation_id", organisation_id}, {"email", user->email},
         {"organisation_name", organisation_name}, {"role", "owner"}, {"subscription", "free"},
         {"account_status", "active"}, {"created_at", created_at}},
        user->id);
    if (!membership) return membership.error();
    if (request.description)
        context.settings.upsert("", organisation_id, "workspace_context",
                                nlohmann::json{{"companyName", organisation_name},
                                               {"description", trimmed(*request.description)},
                                               {"updatedAt", created_at}}
                                    .dump());
    return RegisteredAccount{user->id, organisation_id, user->email, organisation_name};
}

}  // namespace halvex
