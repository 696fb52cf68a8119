#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "core/concurrency_gate.h"

namespace halvex {

// One kind of expensive request: how many may run at once per caller and in all, what a refused
// caller is told, and when it should try again.
struct RouteShare {
    ConcurrencyGate gate;
    std::string what;  // "integration calls": the requests' name in messages
    std::chrono::seconds retry_after;
};

// The shares of the service's 64 workers that expensive requests may take, so that cheap requests
// (settings, lists, the web deployment) always find a worker, whoever floods. Outside calls get the
// smallest share: they wait on other systems, up to their time bound.
struct RouteShares {
    RouteShare integrations{{2, 8}, "integration calls", std::chrono::seconds(10)};
    RouteShare answers{{3, 24}, "questions to the assistant", std::chrono::seconds(5)};
    RouteShare uploads{{2, 8}, "knowledge uploads", std::chrono::seconds(5)};
    RouteShare reports{{4, 16}, "report requests", std::chrono::seconds(2)};
};

}  // namespace halvex
