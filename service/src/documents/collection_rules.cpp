/*
 * Implements the checks that collection rules are composed from, and the rules for documents owned
 * through one attribute. A rule obtains the caller's OwnerScope, then compares it with the owner
 * named in the document; further checks guard fields whose values belong to the service. Each
 * check returns success or the error to pass on, so callers can chain them and stop at the first
 * refusal.
 */
#include "documents/collection_rules.h"

#include <algorithm>

#include "core/json_body.h"

namespace halvex {

Error CollectionRules::not_authorized() {
    return unauthorized("The current user is not authorized to perform the requested action.", "user_unauthorized");
}

Status CollectionRules::require_owned(const OwnerScope& scope, const nlohmann::json& data) {
    std::string owner = text_member(data, scope.attribute.c_str());
    // An empty owner is refused before the search, so a document without one does not match even a
    // scope that lists an empty value.
    if (owner.empty() || std::find(scope.values.begin(), scope.values.end(), owner) == scope.values.end())
        return not_authorized();
    return success();
}

namespace {

Error service_managed(const char* field) {
    return unauthorized(std::string("The attribute \"") + field + "\" is managed by the service and cannot be set by its users.",
                        "user_unauthorized");
}

}  // namespace

Status CollectionRules::require_service_values(const nlohmann::json& data,
                                               std::initializer_list<std::pair<const char*, const char*>> allowed) {
    for (const auto& [field, value] : allowed) {
        auto found = data.find(field);
        // A field that is present must equal the text exactly: for plan and "free", a missing plan
        // passes, while "pro", null or a number is refused.
        if (found != data.end() && *found != value) return service_managed(field);
    }
    return success();
}

Status CollectionRules::require_unchanged(const nlohmann::json& existing, const nlohmann::json& updated,
                                          std::initializer_list<const char*> fields) {
    for (const char* field : fields) {
        auto before = existing.find(field);
        auto after = updated.find(field);
        bool had = before != existing.end();
        bool has = after != updated.end();
        // Adding or removing a field counts as a change too. Once the first test has passed, had
        // means both iterators point at a value, which makes comparing them valid.
        if (had != has || (had && *before != *after)) return service_managed(field);
    }
    return success();
}

OwnedByAttributeRules::OwnedByAttributeRules(Memberships& memberships, std::string name, std::string attribute, Owner owner)
    : CollectionRules(memberships), m_name(std::move(name)), m_attribute(std::move(attribute)), m_owner(owner) {}

OwnerScope OwnedByAttributeRules::readable_by(const std::string& user_id) const {
    if (m_owner == Owner::user) return {m_attribute, {user_id}};
    // A user without organisations gets an empty list, which require_owned matches with nothing.
    return {m_attribute, m_memberships.organisations_of(user_id)};
}

Status OwnedByAttributeRules::may_create(const std::string& user_id, const nlohmann::json& data) const {
    // Uses the reading scope for writing, so users can create only documents they could then see.
    return require_owned(readable_by(user_id), data);
}

}  // namespace halvex
