#pragma once

#include <string>

#include "app/service_context.h"
#include "portal/portal_page.h"
#include "portal/portal_viewer.h"

namespace halvex {

// The portal's pages. Each shows only what belongs to the viewer (the user's own conversations and
// knowledge, their organisation's plan, insights and data sources), escaped; `portal_path` is where
// the portal lives, for links between its pages.

PortalPage portal_home_page(const PortalViewer& viewer, const std::string& portal_path);
PortalPage account_page(const PortalViewer& viewer, const ServiceContext& context);
PortalPage ai_settings_page(const PortalViewer& viewer, const ServiceContext& context);
PortalPage conversations_page(const PortalViewer& viewer, const ServiceContext& context);
PortalPage feed_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& portal_path);
// One insight of the viewer's organisation, where its verification link leads; not found for any other id.
PortalPage insight_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& insight_id,
                        const std::string& portal_path);
PortalPage data_sources_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& portal_path);
// One data source of the viewer's workspace by its integration id; the not-found page for any other id.
PortalPage data_source_page(const PortalViewer& viewer, const ServiceContext& context, const std::string& integration_id,
                            const std::string& portal_path);

// For a request without a live session: where to sign in, and nothing else.
PortalPage sign_in_page();
PortalPage not_found_page(const std::string& path, const std::string& portal_path);

}  // namespace halvex
