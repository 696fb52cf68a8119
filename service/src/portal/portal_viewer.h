#pragma once

#include <optional>
#include <string>

#include "app/service_context.h"
#include "http/http_message.h"

namespace halvex {

// The signed-in user a portal page is for, with the organisation whose data it shows.
struct PortalViewer {
    std::string user_id;
    std::string name;
    std::string email;
    std::string organisation_id;  // empty while the user has no organisation
    std::string organisation_name;
};

// The user of the request's live session (the web deployment's session cookie on this origin);
// nothing for a guest or a session that has ended.
std::optional<PortalViewer> portal_viewer(const HttpRequest& request, const ServiceContext& context);

}  // namespace halvex
