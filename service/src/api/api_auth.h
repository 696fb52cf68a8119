#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "app/service_context.h"
#include "http/router.h"

namespace halvex {

// The caller of a REST request, identified by its "X-Appwrite-JWT" header, with the organisations it
// belongs to (read once per request).
struct ApiCaller {
    std::string user_id;
    std::vector<std::string> organisation_ids;

    bool belongs_to(const std::string& organisation_id) const;
};

using ApiHandler = std::function<void(const ApiCaller&, HttpRequest&, HttpResponse&)>;
using ApiBodyHandler = std::function<void(const ApiCaller&, const nlohmann::json& body, HttpResponse&)>;

// Wraps a handler so that it only runs for a valid JWT; otherwise 401 with {error, code}.
HttpHandler authenticated(const ServiceContext& context, ApiHandler handler);
// The same for handlers of a JSON object body; a malformed body is answered with 400.
HttpHandler authenticated_with_body(const ServiceContext& context, ApiBodyHandler handler);

}  // namespace halvex
