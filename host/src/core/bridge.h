#pragma once
// Dispatches page calls to the host services after the permission check.

#include "bridge_service.h"
#include "bridge_types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvex {

class Bridge {
public:
    // Services answer in registration order of their names; each name may be registered once.
    void add_service(std::shared_ptr<BridgeService> service);

    // Names of the registered services, in registration order.
    std::vector<std::string> service_names() const;

    // Refuses unknown names ("Command <cmd> not found") and names or callers the permission table
    // does not admit ("Command <cmd> not allowed by ACL") before any service runs. `done` is called
    // exactly once, possibly on another thread.
    void invoke(const CallContext& caller, const std::string& cmd, nlohmann::json args, BridgeCallback done);

private:
    std::vector<std::shared_ptr<BridgeService>> m_services;
    std::map<std::string, std::shared_ptr<BridgeService>> m_by_command;
};

}  // namespace halvex
