#pragma once

#include <cstdint>
#include <string>

namespace halvex {

// A plan and its monthly AI token allowance.
struct Plan {
    std::string name;
    std::int64_t monthly_token_limit = 0;
};

// The plan of that name; an unknown or empty name gets the "free" plan.
Plan plan_named(const std::string& name);

}  // namespace halvex
