/*
 * Builds the viewer in steps: the caller of the request, the user record, then the first
 * organisation and its name. A missing caller or user gives no viewer, while a missing
 * organisation only leaves its fields empty.
 */
#include "portal/portal_viewer.h"

#include "core/json_body.h"
#include "v1/v1_caller.h"

namespace halvex {

std::optional<PortalViewer> portal_viewer(const HttpRequest& request, const ServiceContext& context) {
    auto caller = resolve_v1_caller(request, context);
    if (!caller) return std::nullopt;
    auto user = context.users.find_by_id(caller->user_id);
    if (!user) return std::nullopt;
    PortalViewer viewer{user->id, user->name, user->email, "", ""};
    std::vector<std::string> organisations = context.memberships.organisations_of(user->id);
    if (!organisations.empty()) {
        viewer.organisation_id = organisations.front();
        // If the organisation's document is not found, the id stays set and only the name is
        // empty.
        auto organisation = context.documents.get("organisations", viewer.organisation_id, {"$id", {viewer.organisation_id}});
        if (organisation) viewer.organisation_name = text_member(organisation->data, "name");
    }
    return viewer;
}

}  // namespace halvex
