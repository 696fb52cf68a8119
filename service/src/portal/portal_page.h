#pragma once

#include <string>
#include <vector>

#include "http/http_message.h"

namespace halvex {

// A link back into the app: a hash route of the web deployment, such as "/#/settings".
struct AppLink {
    std::string label;
    std::string route;  // the part after "#", e.g. "/settings"
};

// One page of the portal. `body_html` is markup whose outside values are already escaped; the title
// and the links are escaped when the page is written.
struct PortalPage {
    int status = 200;
    std::string title;
    std::string body_html;
    std::vector<AppLink> app_links;
};

// Writes the page, inside the portal's frame (its navigation and stylesheet below `portal_path`), with
// headers that keep it out of caches and frames and admit no script at all.
void reply_portal_page(HttpResponse& response, const PortalPage& page, const std::string& portal_path);

// The portal's stylesheet, served at portal_path + "/portal.css".
void reply_portal_stylesheet(HttpResponse& response);

}  // namespace halvex
