#include "documents/collections/collection_registry.h"

namespace halvex {

namespace {

// Organisations: any signed-in user may create one (the creator is recorded); only members see and
// change it.
class OrganisationsRules : public CollectionRules {
public:
    using CollectionRules::CollectionRules;

    std::string name() const override { return "organisations"; }

    OwnerScope readable_by(const std::string& user_id) const override {
        return {"$id", m_memberships.organisations_of(user_id)};
    }

    Status may_create(const std::string&, const nlohmann::json&) const override { return success(); }
};

}  // namespace

std::unique_ptr<CollectionRules> make_organisations_rules(Memberships& memberships) {
    return std::make_unique<OrganisationsRules>(memberships);
}

}  // namespace halvex
