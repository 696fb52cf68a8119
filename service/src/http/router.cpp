/*
 * Patterns and request paths go through the same splitter and are compared segment by segment.
 * Routes are tried in the order they were added, so a literal route must be registered before a
 * placeholder route that would also fit.
 */
#include "http/router.h"

namespace halvex {

// Empty segments are dropped: "/a//b/" and "a/b" both give {a, b}, and "/" gives an empty list.
std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

void Router::add(std::string method, const std::string& pattern, HttpHandler handler) {
    m_routes.push_back({std::move(method), split_path(pattern), std::move(handler)});
}

bool Router::match(const Route& route, const std::vector<std::string>& segments, std::vector<std::string>& params) {
    if (route.segments.size() != segments.size()) return false;
    // Captures from a route that failed halfway must not carry over into this one.
    params.clear();
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const std::string& expected = route.segments[index];
        if (!expected.empty() && expected[0] == ':')
            params.push_back(segments[index]);
        else if (expected != segments[index])
            return false;
    }
    return true;
}

Router::Outcome Router::dispatch(HttpRequest& request, HttpResponse& response) const {
    std::vector<std::string> segments = split_path(request.path);
    std::vector<std::string> params;
    bool path_known = false;
    for (const Route& route : m_routes) {
        if (!match(route, segments, params)) continue;
        path_known = true;
        // The search goes on after a wrong method, since a later route may pair the same path with
        // the right one.
        if (route.method != request.method) continue;
        request.path_params = std::move(params);
        route.handler(request, response);
        return Outcome::handled;
    }
    return path_known ? Outcome::wrong_method : Outcome::no_route;
}

}  // namespace halvex
