/*
 * Maps a URL path to a regular file under a fixed root and sends it with a type chosen by
 * extension, falling back to index.html when no file fits. The root is made canonical once, at
 * construction, so that a lookup can compare it with the canonical candidate. The cache lifetime
 * depends on both the URL prefix and whether a file was found.
 */
#include "http/static_site.h"

#include <fstream>
#include <iterator>
#include <map>

namespace halvex {

namespace fs = std::filesystem;

StaticSite::StaticSite(fs::path root, Headers headers)
    : m_root(fs::weakly_canonical(std::move(root))), m_headers(std::move(headers)) {}

std::string StaticSite::content_type_for(const fs::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},           {".map", "application/json"},
        {".svg", "image/svg+xml"},               {".png", "image/png"},
        {".jpg", "image/jpeg"},                  {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},                   {".webp", "image/webp"},
        {".ico", "image/x-icon"},                {".woff", "font/woff"},
        {".woff2", "font/woff2"},                {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},   {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
    };
    // Only the last extension counts and case matters: "app.js.map" is JSON, while "LOGO.PNG" gets
    // the octet-stream default.
    auto found = types.find(file.extension().string());
    return found == types.end() ? "application/octet-stream" : found->second;
}

// The file under the root that a URL path names, or an empty path when there is none. Segments such
// as ".." are refused outright, and the resolved file must still lie inside the root.
fs::path StaticSite::resolve(const std::string& url_path) const {
    fs::path relative;
    std::size_t start = 0;
    while (start < url_path.size()) {
        std::size_t end = url_path.find('/', start);
        if (end == std::string::npos) end = url_path.size();
        std::string segment = url_path.substr(start, end - start);
        // On Windows a backslash also separates path components, so it could hide a ".." from this
        // split on '/'.
        if (segment == ".." || segment == "." || segment.find('\\') != std::string::npos) return {};
        if (!segment.empty()) relative /= segment;
        start = end + 1;
    }
    // A path such as "/" names the root itself; the empty result makes serve() send index.html.
    if (relative.empty()) return {};
    std::error_code error;
    // Canonicalising follows symbolic links, so a link under the root that leads elsewhere fails
    // the comparison below.
    fs::path candidate = fs::weakly_canonical(m_root / relative, error);
    if (error || !fs::is_regular_file(candidate, error)) return {};
    // Comparing components instead of characters keeps "/srv/web2/x" from counting as inside
    // "/srv/web".
    auto [root_end, unused] = std::mismatch(m_root.begin(), m_root.end(), candidate.begin(), candidate.end());
    return root_end == m_root.end() ? candidate : fs::path();
}

void StaticSite::serve(const HttpRequest& request, HttpResponse& response) const {
    // Added before the file is opened, so that the 404 reply carries them too.
    for (const auto& [name, value] : m_headers) response.add_header(name, value);
    fs::path file = resolve(request.path);
    bool is_asset = !file.empty();
    if (!is_asset) file = m_root / "index.html";
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        response.status = 404;
        response.body = "The web deployment is not built. Run `make build` first.\n";
        response.content_type = "text/plain; charset=utf-8";
        return;
    }
    response.status = 200;
    response.body.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    response.content_type = content_type_for(file);
    // Built assets carry a content hash in their name; the start page must always be fetched fresh.
    bool hashed = is_asset && request.path.rfind("/assets/", 0) == 0;
    // A request for an absent "/assets/old.js" is answered with index.html; without the is_asset
    // condition a browser could keep that page under the script's URL for a year.
    response.add_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
}

}  // namespace halvex
