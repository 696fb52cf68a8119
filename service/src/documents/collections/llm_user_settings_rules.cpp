#include "documents/collections/collection_registry.h"

namespace halvex {

namespace {

// A user's knowledge datasets and keys: only that user sees and writes them.
class LlmUserSettingsRules : public CollectionRules {
public:
    using CollectionRules::CollectionRules;

    std::string name() const override { return "llm_user_settings"; }

    OwnerScope readable_by(const std::string& user_id) const override { return {"userId", {user_id}}; }

    Status may_create(const std::string& user_id, const nlohmann::json& data) const override {
        return require_owned(readable_by(user_id), data);
    }
};

}  // namespace

std::unique_ptr<CollectionRules> make_llm_user_settings_rules(Memberships& memberships) {
    return std::make_unique<LlmUserSettingsRules>(memberships);
}

}  // namespace halvex
