#pragma once

#include <string>

#include "app/service_context.h"
#include "http/http_message.h"
#include "portal/portal_settings.h"

namespace halvex {

// The service's own web portal below one path (local deployments): server-made pages of the
// signed-in user's plan and usage, conversations, insights, AI settings and data sources, each with
// links back into the app. A request without a live session gets the sign-in page; unknown paths
// the not-found page.
class PortalSite {
public:
    PortalSite(const ServiceContext& context, PortalSettings settings) : m_context(context), m_settings(std::move(settings)) {}

    bool handles(const std::string& path) const;
    // GET and HEAD; other methods are answered 405.
    void serve(const HttpRequest& request, HttpResponse& response) const;

private:
    const ServiceContext& m_context;
    PortalSettings m_settings;
};

}  // namespace halvex
