/*
 * Looks up plans by exact, case-sensitive name in a fixed table whose first entry is the fallback.
 */
#include "usage/plans.h"

#include <array>

namespace halvex {

namespace {
const std::array<Plan, 3> plans = {{
    {"free", 250'000},
    {"pro", 2'500'000},
    {"business", 10'000'000},
}};
}

Plan plan_named(const std::string& name) {
    for (const Plan& plan : plans)
        if (plan.name == name) return plan;
    return plans[0];
}

}  // namespace halvex
