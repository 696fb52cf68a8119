#include "documents/collections/collection_registry.h"

namespace halvex {

// Stored integration records belong to an organisation: its members see and write them.
std::unique_ptr<CollectionRules> make_integration_data_rules(Memberships& memberships) {
    return std::make_unique<OwnedByAttributeRules>(memberships, "integration_data", "organisation_id",
                                                   OwnedByAttributeRules::Owner::organisation);
}

}  // namespace halvex
