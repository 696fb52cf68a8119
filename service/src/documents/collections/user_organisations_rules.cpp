#include "core/json_body.h"
#include "documents/collections/collection_registry.h"

namespace halvex {

namespace {

// Memberships: a user sees and writes only their own. A membership may only name an organisation the
// user created or already belongs to, so nobody can join someone else's organisation by its id.
// A new membership starts on the free, active subscription.
class UserOrganisationsRules : public OwnedByAttributeRules {
public:
    explicit UserOrganisationsRules(Memberships& memberships)
        : OwnedByAttributeRules(memberships, "user_organisations", "user_id", Owner::user) {}

    Status may_create(const std::string& user_id, const nlohmann::json& data) const override {
        Status owned = OwnedByAttributeRules::may_create(user_id, data);
        if (!owned) return owned;
        std::string organisation_id = text_member(data, "organisation_id");
        if (!m_memberships.created_organisation(user_id, organisation_id) && !m_memberships.is_member(user_id, organisation_id))
            return not_authorized();
        return require_service_values(data, {{"subscription", "free"}, {"account_status", "active"}});
    }

    // The billing copies on a membership are the service's, like the organisation's plan.
    Status may_update(const std::string& user_id, const nlohmann::json& existing, const nlohmann::json& updated) const override {
        Status allowed = may_create(user_id, updated);
        if (!allowed) return allowed;
        return require_unchanged(existing, updated, {"subscription", "account_status"});
    }
};

}  // namespace

std::unique_ptr<CollectionRules> make_user_organisations_rules(Memberships& memberships) {
    return std::make_unique<UserOrganisationsRules>(memberships);
}

}  // namespace halvex
