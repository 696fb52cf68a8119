/*
 * Registers an account together with the workspace it owns. register_account runs its checks from
 * cheapest to most lasting: the organisation name, the limit per client address, then the account
 * itself, whose id the later records need. It then hands over to create_owned_workspace, which
 * writes the organisation, the owner membership and, if given, the description. The first error
 * ends the sequence and is returned to the caller.
 */
#include "onboarding/account_registration.h"

#include "accounts/account_rules.h"
#include "core/clock.h"
#include "core/rate_window.h"
#include "crypto/unique_id.h"
#include "knowledge/knowledge_datasets.h"
#include "onboarding/trimmed_text.h"

namespace halvex {

std::optional<std::string> organisation_name_problem(const std::string& name) {
    std::string organisation = trimmed(name);
    if (organisation.empty()) return "An organisation name is required.";
    // The limit applies to the trimmed name: 128 letters with three spaces around them pass, 129
    // letters do not.
    if (organisation.size() > max_organisation_name_length) return "The organisation name can be at most 128 characters long.";
    return std::nullopt;
}

Result<RegisteredAccount> register_account(const ServiceContext& context, const RegistrationRequest& request) {
    // Checked before try_record, so a refused organisation name does not use up one of the
    // address's registrations.
    if (auto problem = organisation_name_problem(request.organisation_name)) return bad_request(*problem);
    // Trimmed again because the check above returns only a reason, not the cleaned name.
    std::string organisation_name = trimmed(request.organisation_name);
    // The attempt is recorded before the account is created, so one that fails on the e-mail or
    // password still counts. A value coming back is the time to wait, which goes into the message.
    if (auto wait = context.registrations_by_address.try_record(request.client_address))
        return Error{429, "general_rate_limit_exceeded",
                     "Too many registrations from your network. Please try again " + retry_phrase(*wait) + "."};
    auto user = create_password_account(context.users, context.password_hashing, unique_id(), request.email,
                                        request.password, trimmed(request.name));
    if (!user && user.error().type == "user_already_exists")
        return conflict("An account with this e-mail address already exists. Sign in instead.", "user_already_exists");
    if (!user) return user.error();
    ensure_knowledge_dataset(context.documents, user->id);

    std::string organisation_id = unique_id();
    std::optional<std::string> description;
    if (request.description) description = trimmed(*request.description);
    // Uses the e-mail held by the created account instead of the one in the request, so the
    // workspace records agree with the account.
    Status workspace = create_owned_workspace(context, user->id, user->email, organisation_id, organisation_name, description);
    if (!workspace) return workspace.error();
    return RegisteredAccount{user->id, organisation_id, user->email, organisation_name};
}

Status create_owned_workspace(const ServiceContext& context, const std::string& user_id, const std::string& email,
                              const std::string& organisation_id, const std::string& organisation_name,
                              const std::optional<std::string>& description) {
    // Taken once, so the organisation, the membership and the workspace context carry the same
    // time.
    std::string created_at = iso8601(now_ms());
    auto organisation = context.documents.create("organisations", organisation_id,
                                                 {{"name", organisation_name}, {"email", email}, {"plan", "free"},
                                                  {"status", "active"}, {"created_at", created_at}},
                                                 user_id);
    if (!organisation) return organisation.error();
    // Written after the organisation it refers to, so a failed organisation write leaves no
    // membership pointing at nothing.
    auto membership = context.documents.create(
        "user_organisations", unique_id(),
        {{"user_id", user_id}, {"organisation_id", organisation_id}, {"email", email},
         {"organisation_name", organisation_name}, {"role", "owner"}, {"subscription", "free"},
         {"account_status", "active"}, {"created_at", created_at}},
        user_id);
    if (!membership) return membership.error();
    // Tests presence, not content: an empty description still writes a workspace context, an
    // absent one skips it.
    if (description)
        context.settings.upsert("", organisation_id, "workspace_context",
                                nlohmann::json{{"companyName", organisation_name}, {"description", *description}, {"updatedAt", created_at}}
                                    .dump());
    return success();
}

}  // namespace halvex
