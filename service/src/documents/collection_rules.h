#pragma once

#include <nlohmann/json.hpp>
#include <string>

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
    // Checked on the document as it would be after the update; by default the same rule as creation,
    // so an update can never move a document out of the caller's reach.
    virtual Status may_update(const std::string& user_id, const nlohmann::json& updated) const {
        return may_create(user_id, updated);
    }

protected:
    // Succeeds when the text attribute `attribute` of `data` is one of the owner scope's values.
    static Status require_owned(const OwnerScope& scope, const nlohmann::json& data);

    Memberships& m_memberships;
};

}  // namespace halvex
