#pragma once

#include <string>

#include "insights/insight_store.h"

namespace halvex {

// The question the chat sends for the user when they investigate an insight with the agent.
std::string investigation_prompt(const Insight& insight);

}  // namespace halvex
