#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "http/http_message.h"

namespace halvex {

// Serves the files of the built web deployment. Paths that name no file get index.html, so the
// single-page application's own routes load it. Every reply carries `headers` (the site's security
// policy).
class StaticSite {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    explicit StaticSite(std::filesystem::path root, Headers headers = {});

    void serve(const HttpRequest& request, HttpResponse& response) const;

    static std::string content_type_for(const std::filesystem::path& file);

private:
    std::filesystem::path resolve(const std::string& url_path) const;

    std::filesystem::path m_root;
    Headers m_headers;
};

}  // namespace halvex
