#pragma once
// The permission table: the operations the page in the main window may call.

#include "bridge_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace halvex::acl {

// The admitted operation names ("plugin:<service>|<operation>"), 129 in all.
const std::vector<std::string>& admitted_commands();

bool is_admitted(std::string_view command);

// Commands the host offers no page: the logging service's "plugin:log|log". They are refused as not
// admitted rather than unknown.
bool is_withheld(std::string_view command);

// The grant is bound to the top frame of the window "main" showing a page of the private origin.
bool caller_is_granted(const CallContext& caller);

std::string not_found_error(std::string_view command);
std::string not_allowed_error(std::string_view command);

}  // namespace halvex::acl
