#include "notification_service.h"

#include "json_args.h"

namespace halvex {

NotificationService::NotificationService(std::shared_ptr<Notifier> notifier, std::shared_ptr<WorkerPool> pool)
    : m_notifier(std::move(notifier)), m_pool(std::move(pool)) {}

std::vector<std::string> NotificationService::operations() const {
    return {"is_permission_granted", "request_permission", "permission_state", "notify"};
}

void NotificationService::call(const std::string& operation, nlohmann::json args, BridgeCallback done) {
    if (operation == "is_permission_granted") {
        done(BridgeResult::success(true));
    } else if (operation == "request_permission" || operation == "permission_state") {
        done(BridgeResult::success("granted"));
    } else {
        const nlohmann::json* options = json_member(args, "options");
        const std::optional<std::string> title = options ? string_arg(*options, "title") : std::nullopt;
        if (!title) {
            done(BridgeResult::failure("notification options need a title"));
            return;
        }
        const std::string body = string_arg(*options, "body").value_or("");
        m_pool->post([notifier = m_notifier, title = *title, body] { notifier->notify(title, body); });
        done(BridgeResult::success());
    }
}

}  // namespace halvex
