#include "documents/collection_rules.h"

#include <algorithm>

#include "core/json_body.h"

namespace halvex {

Error CollectionRules::not_authorized() {
    return unauthorized("The current user is not authorized to perform the requested action.", "user_unauthorized");
}

Status CollectionRules::require_owned(const OwnerScope& scope, const nlohmann::json& data) {
    std::string owner = text_member(data, scope.attribute.c_str());
    if (owner.empty() || std::find(scope.values.begin(), scope.values.end(), owner) == scope.values.end())
        return not_authorized();
    return success();
}

OwnedByAttributeRules::OwnedByAttributeRules(Memberships& memberships, std::string name, std::string attribute, Owner owner)
    : CollectionRules(memberships), m_name(std::move(name)), m_attribute(std::move(attribute)), m_owner(owner) {}

OwnerScope OwnedByAttributeRules::readable_by(const std::string& user_id) const {
    if (m_owner == Owner::user) return {m_attribute, {user_id}};
    return {m_attribute, m_memberships.organisations_of(user_id)};
}

Status OwnedByAttributeRules::may_create(const std::string& user_id, const nlohmann::json& data) const {
    return require_owned(readable_by(user_id), data);
}

}  // namespace halvex
