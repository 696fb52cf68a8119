#pragma once
// One host service reachable through the bridge ("plugin:<name>|<operation>").

#include "bridge_types.h"

#include <string>
#include <vector>

namespace halvex {

class BridgeService {
public:
    virtual ~BridgeService() = default;

    // The service part of the operation names, e.g. "http".
    virtual std::string name() const = 0;
    // The operations this service implements.
    virtual std::vector<std::string> operations() const = 0;
    // Runs one operation; `done` is called exactly once, on any thread.
    virtual void call(const std::string& operation, nlohmann::json args, BridgeCallback done) = 0;
};

}  // namespace halvex
