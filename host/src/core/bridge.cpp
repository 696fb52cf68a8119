/*
 * Maps each full command string to the service that registered it and hands a call over only after
 * the permission checks pass. The map is read without a lock, so services have to be added before
 * calls can come in from other threads.
 */
#include "bridge.h"

#include "acl.h"
#include "host_log.h"

namespace halvex {

void Bridge::add_service(std::shared_ptr<BridgeService> service) {
    for (const std::string& operation : service->operations()) {
        m_by_command["plugin:" + service->name() + "|" + operation] = service;
    }
    m_services.push_back(std::move(service));
}

std::vector<std::string> Bridge::service_names() const {
    std::vector<std::string> names;
    for (const auto& service : m_services) names.push_back(service->name());
    return names;
}

void Bridge::invoke(const CallContext& caller, const std::string& cmd, nlohmann::json args, BridgeCallback done) {
    const auto found = m_by_command.find(cmd);
    // A withheld command that has no service falls through to the next check, so the page gets the
    // ACL error instead of "not found".
    if (found == m_by_command.end() && !acl::is_withheld(cmd)) {
        done(BridgeResult::failure(acl::not_found_error(cmd)));
        return;
    }
    if (found == m_by_command.end() || !acl::is_admitted(cmd) || !acl::caller_is_granted(caller)) {
        host_log("halvex::bridge", LogLevel::Warn,
                 "refused " + cmd + " from " + caller.origin + " in window " + caller.window_label +
                     (caller.top_frame ? "" : " (subframe)"));
        done(BridgeResult::failure(acl::not_allowed_error(cmd)));
        return;
    }
    if (!args.is_object()) args = nlohmann::json::object();
    // The service sees only the part after the bar: "plugin:http|fetch" becomes "fetch".
    const std::string operation = cmd.substr(cmd.find('|') + 1);
    found->second->call(operation, std::move(args), std::move(done));
}

}  // namespace halvex
