/*
 * Routes requests below the portal path to the functions that build the pages. Wrong methods, the
 * stylesheet and unknown paths are answered without looking up a session. For a known page a maker
 * is chosen first; then the viewer is resolved, and the maker runs only if there is one. Call
 * serve only for paths that handles accepts, since serve cuts the base off by its length alone.
 */
#include "portal/portal_site.h"

#include <functional>
#include <optional>

#include "portal/portal_pages.h"
#include "portal/portal_viewer.h"

namespace halvex {

namespace {

using PageMaker = std::function<PortalPage(const PortalViewer&)>;

// The part after `prefix` when `page` is prefix + a non-empty rest.
std::optional<std::string> item_of(const std::string& page, const std::string& prefix) {
    // With the prefix "/ai-feed/", "/ai-feed/42" gives "42". The rest may itself contain slashes.
    if (page.size() <= prefix.size() || page.rfind(prefix, 0) != 0) return std::nullopt;
    return page.substr(prefix.size());
}

}  // namespace

bool PortalSite::handles(const std::string& path) const {
    const std::string& base = m_settings.path;
    // The character after the base decides: with "/portal", both "/portal" and "/portal/ai" match,
    // but "/portals" does not.
    return path.rfind(base, 0) == 0 && (path.size() == base.size() || path[base.size()] == '/');
}

void PortalSite::serve(const HttpRequest& request, HttpResponse& response) const {
    const std::string& base = m_settings.path;
    if (request.method != "GET" && request.method != "HEAD") {
        response.add_header("Allow", "GET, HEAD");
        return reply_portal_page(response, {405, "Method not allowed", "<p>Portal pages can only be read.</p>\n", {{"Back to Halvex Agent", "/"}}}, base);
    }
    // "/portal/ai/" becomes "/ai", while "/portal" and "/portal/" both become empty, which means
    // the home page.
    std::string page = request.path.substr(base.size());
    while (!page.empty() && page.back() == '/') page.pop_back();
    if (page == "/portal.css") return reply_portal_stylesheet(response);

    const ServiceContext& context = m_context;
    // The makers hold base and context by reference, which works because the chosen one runs
    // before serve returns. Item ids are copied into the closure, as insight_id and integration_id
    // end with the if chain, before the maker is called.
    PageMaker maker;
    if (page.empty()) maker = [&](const PortalViewer& viewer) { return portal_home_page(viewer, base); };
    else if (page == "/account") maker = [&](const PortalViewer& viewer) { return account_page(viewer, context); };
    else if (page == "/ai") maker = [&](const PortalViewer& viewer) { return conversations_page(viewer, context); };
    else if (page == "/ai-feed") maker = [&](const PortalViewer& viewer) { return feed_page(viewer, context, base); };
    else if (page == "/ai-settings") maker = [&](const PortalViewer& viewer) { return ai_settings_page(viewer, context); };
    else if (page == "/data-sources") maker = [&](const PortalViewer& viewer) { return data_sources_page(viewer, context, base); };
    else if (auto insight_id = item_of(page, "/ai-feed/"))
        maker = [&, id = *insight_id](const PortalViewer& viewer) { return insight_page(viewer, context, id, base); };
    else if (auto integration_id = item_of(page, "/data-sources/"))
        maker = [&, id = *integration_id](const PortalViewer& viewer) { return data_source_page(viewer, context, id, base); };
    else return reply_portal_page(response, not_found_page(request.path, base), base);

    auto viewer = portal_viewer(request, context);
    reply_portal_page(response, viewer ? maker(*viewer) : sign_in_page(), base);
}

}  // namespace halvex
