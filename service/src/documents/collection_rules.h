#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/result.h"
#include "documents/document_store.h"
#include "documents/memberships.h"

namespace halvex {

// The access rules of one document collection: which documents a user may see (and so update), and
// which documents a user may write.
class CollectionRules {
public:
    explicit CollectionRules(Memberships& memberships) : m_memberships(memberships) {}
    virtual ~CollectionRules() = default;

    virtual std::string name() const = 0;
    virtual OwnerScope readable_by(const std::string& user_id) const = 0;
    virtual Status may_create(const std::string& user_id, const nlohmann::json& data) const = 0;
    // Checked on the document as it is (`existing`) and as it would be after the update; by default the
    // same rule as creation, so an update can never move a document out of the caller's reach.
    virtual Status may_update(const std::string& user_id, const nlohmann::json& existing, const nlohmann::json& updated) const {
        (void)existing;
        return may_create(user_id, updated);
    }

protected:
    static Error not_authorized();
    // Succeeds when the text attribute `attribute` of `data` is one of the owner scope's values.
    static Status require_owned(const OwnerScope& scope, const nlohmann::json& data);
    // Succeeds when each field named in `allowed` is absent from `data` or holds the text given for it:
    // the service's own values, such as a plan or an account status, that clients may not choose.
    static Status require_service_values(const nlohmann::json& data,
                                         std::initializer_list<std::pair<const char*, const char*>> allowed);
    // Succeeds when none of `fields` differs between `existing` and `updated`.
    static Status require_unchanged(const nlohmann::json& existing, const nlohmann::json& updated,
                                    std::initializer_list<const char*> fields);

    Memberships& m_memberships;
};

// Rules of a collection whose documents belong to whoever their `attribute` names: the user, or one of
// the user's organisations. Owners see their documents and may write documents only for themselves.
class OwnedByAttributeRules : public CollectionRules {
public:
    enum class Owner { user, organisation };

    OwnedByAttributeRules(Memberships& memberships, std::string name, std::string attribute, Owner owner);

    std::string name() const override { return m_name; }
    OwnerScope readable_by(const std::string& user_id) const override;
    Status may_create(const std::string& user_id, const nlohmann::json& data) const override;

private:
    std::string m_name;
    std::string m_attribute;
    Owner m_owner;
};

}  // namespace halvex
