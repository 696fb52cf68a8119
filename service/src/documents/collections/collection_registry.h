#pragma once

#include <map>
#include <memory>
#include <string>

#include "documents/collection_rules.h"

namespace halvex {

std::unique_ptr<CollectionRules> make_user_organisations_rules(Memberships& memberships);
std::unique_ptr<CollectionRules> make_organisations_rules(Memberships& memberships);
std::unique_ptr<CollectionRules> make_integration_data_rules(Memberships& memberships);
std::unique_ptr<CollectionRules> make_llm_user_settings_rules(Memberships& memberships);

// The collections the document API serves, by name. A collection without rules does not exist.
class CollectionRegistry {
public:
    explicit CollectionRegistry(Memberships& memberships);

    const CollectionRules* find(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<CollectionRules>> m_rules;
};

}  // namespace halvex
