#include "documents/collection_rules.h"

#include <algorithm>

#include "core/json_body.h"

namespace halvex {

Status CollectionRules::require_owned(const OwnerScope& scope, const nlohmann::json& data) {
    std::string owner = text_member(data, scope.attribute.c_str());
    if (owner.empty() || std::find(scope.values.begin(), scope.values.end(), owner) == scope.values.end())
        return unauthorized("The current user is not authorized to perform the requested action.", "user_unauthorized");
    return success();
}

}  // namespace halvex
