#include "documents/collections/collection_registry.h"

namespace halvex {

namespace {

// Organisations: members see and change theirs; any signed-in user may create one (the creator is
// recorded, which lets them add their own membership next).
class OrganisationsRules : public OwnedByAttributeRules {
public:
    explicit OrganisationsRules(Memberships& memberships)
        : OwnedByAttributeRules(memberships, "organisations", "$id", Owner::organisation) {}

    Status may_create(const std::string&, const nlohmann::json&) const override { return success(); }
    Status may_update(const std::string&, const nlohmann::json&) const override { return success(); }
};

}  // namespace

std::unique_ptr<CollectionRules> make_organisations_rules(Memberships& memberships) {
    return std::make_unique<OrganisationsRules>(memberships);
}

}  // namespace halvex
