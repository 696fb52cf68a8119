#pragma once

#include <optional>
#include <set>
#include <string>

#include "api/dataset_routes.h"
#include "app/service_context.h"
#include "http/cors_policy.h"
#include "http/router.h"
#include "http/static_site.h"
#include "portal/portal_site.h"

namespace halvex {

// Routes a request to /v1 (account and documents), /api (REST) or the web deployment, and applies
// what all of them share: the origin check, CORS, preflight answers, the project check and error
// bodies in each area's own shape. With a portal, its path is the portal's instead of the web deployment's.
class RequestDispatcher {
public:
    RequestDispatcher(const ServiceContext& context, DatasetStores& datasets, std::set<std::string> allowed_origins, StaticSite site,
                      std::optional<PortalSite> portal = std::nullopt);

    void handle(HttpRequest& request, HttpResponse& response, int rejected_status) const;

private:
    enum class Area { v1, api, site };
    static Area area_of(const std::string& path);
    void reply_error(Area area, HttpResponse& response, const Error& error) const;
    void route(Area area, HttpRequest& request, HttpResponse& response) const;

    const ServiceContext& m_context;
    CorsPolicy m_cors;
    StaticSite m_site;
    std::optional<PortalSite> m_portal;
    Router m_router;
};

}  // namespace halvex
