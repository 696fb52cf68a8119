/*
 * Builds the rules of each served collection once and hands out non-owning pointers to them, which
 * stay valid as long as the registry does.
 */
#include "documents/collections/collection_registry.h"

namespace halvex {

CollectionRegistry::CollectionRegistry(Memberships& memberships) {
    for (auto* make : {make_user_organisations_rules, make_organisations_rules, make_integration_data_rules,
                       make_llm_user_settings_rules}) {
        auto rules = make(memberships);
        // Takes the name before rules is moved into the map.
        std::string name = rules->name();
        m_rules.emplace(std::move(name), std::move(rules));
    }
}

const CollectionRules* CollectionRegistry::find(const std::string& name) const {
    auto found = m_rules.find(name);
    return found == m_rules.end() ? nullptr : found->second.get();
}

}  // namespace halvex
