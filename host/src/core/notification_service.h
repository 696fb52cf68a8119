#pragma once
// Desktop notifications for the page: permission is always granted; notify shows the title and
// body through the operating system without holding up the caller. A notification whose options
// carry data.route (an in-app fragment route, see click_route.h) takes the window there when clicked.

#include "bridge_service.h"
#include "notifier.h"
#include "worker_pool.h"

#include <memory>

namespace halvex {

class NotificationService : public BridgeService {
public:
    NotificationService(std::shared_ptr<Notifier> notifier, std::shared_ptr<WorkerPool> pool);

    std::string name() const override { return "notification"; }
    std::vector<std::string> operations() const override;
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override;

private:
    std::shared_ptr<Notifier> m_notifier;
    std::shared_ptr<WorkerPool> m_pool;
};

}  // namespace halvex
