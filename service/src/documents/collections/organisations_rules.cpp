#include "documents/collections/collection_registry.h"

namespace halvex {

namespace {

// Organisations: members see and change theirs; any signed-in user may create one (the creator is
// recorded, which lets them add their own membership next). The plan and billing status decide the
// monthly token limit, so a new organisation starts on the free, active plan and only the service
// changes them afterwards.
class OrganisationsRules : public OwnedByAttributeRules {
public:
    explicit OrganisationsRules(Memberships& memberships)
        : OwnedByAttributeRules(memberships, "organisations", "$id", Owner::organisation) {}

    Status may_create(const std::string&, const nlohmann::json& data) const override {
        return require_service_values(data, {{"plan", "free"}, {"status", "active"}});
    }
    Status may_update(const std::string&, const nlohmann::json& existing, const nlohmann::json& updated) const override {
        return require_unchanged(existing, updated, {"plan", "status"});
    }
};

}  // namespace

std::unique_ptr<CollectionRules> make_organisations_rules(Memberships& memberships) {
    return std::make_unique<OrganisationsRules>(memberships);
}

}  // namespace halvex
