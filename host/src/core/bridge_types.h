#pragma once
// Values exchanged between the page's bridge calls and the host services.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <utility>

namespace halvex {

// Who made a bridge call, as the platform's message channel observed it.
struct CallContext {
    std::string window_label;
    std::string origin;
    bool top_frame = false;
};

// Outcome of one bridge call. Byte results and byte arguments are nlohmann::json::binary_t values;
// the platform converts them to and from the page's {"__bytes__": "<base64>"} form.
struct BridgeResult {
    bool ok = false;
    nlohmann::json value;
    std::string error;

    static BridgeResult success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
    static BridgeResult failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Outcome of an operation without a value.
struct Status {
    bool ok = true;
    std::string error;

    static Status success() { return {}; }
    static Status failure(std::string error) { return {false, std::move(error)}; }
};

using BridgeCallback = std::function<void(BridgeResult)>;

}  // namespace halvex
