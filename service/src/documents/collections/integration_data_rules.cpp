#include "documents/collections/collection_registry.h"

namespace halvex {

namespace {

// Stored integration records belong to an organisation: its members see and write them.
class IntegrationDataRules : public CollectionRules {
public:
    using CollectionRules::CollectionRules;

    std::string name() const override { return "integration_data"; }

    OwnerScope readable_by(const std::string& user_id) const override {
        return {"organisation_id", m_memberships.organisations_of(user_id)};
    }

    Status may_create(const std::string& user_id, const nlohmann::json& data) const override {
        return require_owned(readable_by(user_id), data);
    }
};

}  // namespace

std::unique_ptr<CollectionRules> make_integration_data_rules(Memberships& memberships) {
    return std::make_unique<IntegrationDataRules>(memberships);
}

}  // namespace halvex
