#pragma once
// The logging service's bridge command "plugin:log|log". The permission table does not admit it,
// so pages cannot write to the host's log; it exists so that calls to it are refused by name.

#include "bridge_service.h"

namespace halvex {

class LogService : public BridgeService {
public:
    std::string name() const override { return "log"; }
    std::vector<std::string> operations() const override { return {"log"}; }
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override;
};

}  // namespace halvex
