/*
 * Turns a PortalPage into a complete HTML response: head, navigation from a fixed table of
 * sections, the page's body, optional links into the app, then status, content type and headers.
 * The stylesheet goes out as a response of its own, because the content policy that both replies
 * share admits styles from the same origin but no inline ones. The page refers to it below the
 * portal path, where PortalSite::serve answers it.
 */
#include "portal/portal_page.h"

#include <array>
#include <utility>

#include "portal/html_text.h"

namespace halvex {

namespace {

// New page markup has to be styled from here through elements and classes such as "muted"; style
// attributes and style elements are blocked by style-src 'self'.
constexpr const char* stylesheet = R"css(body{margin:0;font:15px/1.5 system-ui,sans-serif;color:#1f2937;background:#f8fafc}
header{display:flex;flex-wrap:wrap;gap:1rem;align-items:center;padding:.75rem 1.5rem;background:#fff;border-bottom:1px solid #e5e7eb}
header .brand{font-weight:600;color:#111827;text-decoration:none}
nav a{margin-right:1rem;color:#2563eb;text-decoration:none}
nav a:hover,main a:hover{text-decoration:underline}
main{max-width:48rem;margin:1.5rem auto;padding:0 1.5rem}
main a{color:#2563eb}
a:focus-visible{outline:2px solid #2563eb;outline-offset:2px}
section{background:#fff;border:1px solid #e5e7eb;border-radius:.5rem;padding:1rem 1.25rem;margin-bottom:1rem}
h1{font-size:1.5rem;margin:0 0 1rem}
h2{font-size:1.1rem;margin:0 0 .5rem}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.25rem 1rem;margin:0}
dt{color:#6b7280}
dd{margin:0}
ul{padding-left:1.25rem;margin:.25rem 0}
.muted{color:#6b7280}
.back{display:flex;flex-wrap:wrap;gap:1rem}
)css";

// Each path is appended to the portal path and needs a matching branch in PortalSite::serve, or
// its navigation link ends at the not-found page.
const std::array<std::pair<const char*, const char*>, 5> sections = {{
    {"/account", "Plans & billing"},
    {"/ai", "AI conversations"},
    {"/ai-feed", "AI Feed"},
    {"/ai-settings", "AI settings"},
    {"/data-sources", "Data sources"},
}};

void add_portal_headers(HttpResponse& response) {
    // default-src 'none' also covers scripts. base-uri, form-action and frame-ancestors do not
    // fall back to default-src, so each has to be named.
    response.add_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
                        "frame-ancestors 'none'");
    response.add_header("X-Frame-Options", "DENY");
    response.add_header("X-Content-Type-Options", "nosniff");
    response.add_header("Referrer-Policy", "no-referrer");
}

}  // namespace

void reply_portal_page(HttpResponse& response, const PortalPage& page, const std::string& portal_path) {
    std::string html = "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                       html_escape(page.title) + " · Halvex portal</title>\n<link rel=\"stylesheet\" href=\"" +
                       html_escape(portal_path) + "/portal.css\">\n</head>\n<body>\n<header>" +
                       "<a class=\"brand\" href=\"" + html_escape(portal_path) + "\">Halvex portal</a><nav>";
    for (const auto& [path, label] : sections) html += html_link(portal_path + path, label);
    // The title is escaped here but body_html goes in as it is, so whoever fills a PortalPage must
    // escape the values inside it.
    html += "</nav></header>\n<main>\n<h1>" + html_escape(page.title) + "</h1>\n" + page.body_html;
    if (!page.app_links.empty()) {
        html += "<p class=\"back\">";
        // "/#" starts at the root of the origin, not at the portal path: the route "/feed" becomes
        // "/#/feed".
        for (const AppLink& link : page.app_links) html += html_link("/#" + link.route, link.label);
        html += "</p>\n";
    }
    html += "</main>\n</body>\n</html>\n";
    response.status = page.status;
    response.body = std::move(html);
    response.content_type = "text/html; charset=utf-8";
    add_portal_headers(response);
    // Pages show one user's data: never kept by a cache.
    response.add_header("Cache-Control", "no-store");
}

void reply_portal_stylesheet(HttpResponse& response) {
    response.status = 200;
    response.body = stylesheet;
    response.content_type = "text/css; charset=utf-8";
    add_portal_headers(response);
    // Unlike the pages' no-store, no-cache lets a browser keep the file but makes it ask again
    // before each use, so a changed stylesheet shows on the next load.
    response.add_header("Cache-Control", "no-cache");
}

}  // namespace halvex
