/*
 * Writes the CORS response headers from a fixed set of origins that is only read after
 * construction. A preflight answer first runs the same decoration as an ordinary response, then
 * adds the method, header and caching grants for an allowed origin.
 */
#include "http/cors_policy.h"

namespace halvex {

CorsPolicy::CorsPolicy(std::set<std::string> allowed_origins) : m_allowed(std::move(allowed_origins)) {}

void CorsPolicy::decorate(const HttpRequest& request, HttpResponse& response) const {
    // Added before the origin check, because the response differs by Origin even when nothing is
    // granted, and a shared cache must know that.
    response.add_header("Vary", "Origin");
    std::string origin = request.header("origin");
    if (!is_allowed(origin)) return;
    response.add_header("Access-Control-Allow-Origin", origin);
    response.add_header("Access-Control-Allow-Credentials", "true");
    response.add_header("Access-Control-Expose-Headers", "X-Fallback-Cookies");
}

void CorsPolicy::answer_preflight(const HttpRequest& request, HttpResponse& response) const {
    response.status = 204;
    decorate(request, response);
    if (!is_allowed(request.header("origin"))) return;
    response.add_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE");
    response.add_header("Access-Control-Allow-Headers",
                        "Content-Type, Accept, Authorization, X-Appwrite-Project, X-Appwrite-Response-Format, "
                        "X-SDK-Name, X-SDK-Platform, X-SDK-Language, X-SDK-Version, X-Fallback-Cookies, "
                        "X-Appwrite-JWT, X-Appwrite-Locale, X-Appwrite-Session");
    response.add_header("Access-Control-Max-Age", "600");
}

}  // namespace halvex
