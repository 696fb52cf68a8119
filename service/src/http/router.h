#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http/http_message.h"

namespace halvex {

using HttpHandler = std::function<void(HttpRequest&, HttpResponse&)>;

// Maps method and path to a handler. Patterns are literal segments and ":name" placeholders, e.g.
// "/v1/databases/:db/collections/:collection/documents/:id"; placeholders capture one whole segment.
class Router {
public:
    void add(std::string method, const std::string& pattern, HttpHandler handler);

    enum class Outcome { handled, wrong_method, no_route };
    // Runs the matching handler with `request.path_params` filled in.
    Outcome dispatch(HttpRequest& request, HttpResponse& response) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        HttpHandler handler;
    };
    static bool match(const Route& route, const std::vector<std::string>& segments, std::vector<std::string>& params);

    std::vector<Route> m_routes;
};

std::vector<std::string> split_path(const std::string& path);

}  // namespace halvex
