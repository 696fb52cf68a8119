/*
 * Answers the permission operations with fixed results, and for a notification checks the options
 * before posting the work to the pool. Every path calls done once, on the caller's thread, before
 * call returns.
 */
#include "notification_service.h"

#include "click_route.h"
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
        DesktopNotification notification{*title, string_arg(*options, "body").value_or(""), {}};
        // Without a route the click route stays empty. A route that is present but unusable
        // refuses the whole notification, so nothing is shown.
        if (const nlohmann::json* data = json_member(*options, "data"); data != nullptr && json_member(*data, "route")) {
            const std::optional<std::string> route = string_arg(*data, "route");
            if (!route) {
                done(BridgeResult::failure("notification route must be a text"));
                return;
            }
            if (std::optional<std::string> refusal = click_route_refusal(*route)) {
                done(BridgeResult::failure(std::move(*refusal)));
                return;
            }
            notification.click_route = *route;
        }
        // The task holds its own notifier pointer and notification, so it does not depend on this
        // service staying alive. The success reported next means that the work was queued, not
        // that the notification appeared.
        m_pool->post([notifier = m_notifier, notification = std::move(notification)] { notifier->notify(notification); });
        done(BridgeResult::success());
    }
}

}  // namespace halvex
