#include "documents/collections/collection_registry.h"

namespace halvex {

// A user's knowledge datasets and keys: only that user sees and writes them.
std::unique_ptr<CollectionRules> make_llm_user_settings_rules(Memberships& memberships) {
    return std::make_unique<OwnedByAttributeRules>(memberships, "llm_user_settings", "userId", OwnedByAttributeRules::Owner::user);
}

}  // namespace halvex
