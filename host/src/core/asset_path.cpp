/*
 * Turns a request URL into an entry of the asset table. The URL is first reduced to a decoded
 * path, then up to four candidate names are made from that path, and each is normalized to a key
 * and looked up. The last candidate is the start page, so an unknown path still gets an entry. The
 * requested path is kept as asked, even when a fallback supplies the entry.
 */
#include "asset_path.h"

#include "app_config.h"
#include "host_log.h"
#include "utf8_repair.h"

#include <array>

namespace halvex {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the "%". A cut-off or non-hex one such as "%2" or
        // "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For example, "%2F" gives 2 * 16 + 15 = 47, the "/" character.
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    // Repaired only after all bytes are decoded, because one character can span several escapes,
    // as in "%C3%A9".
    return repair_utf8(bytes);
}

const AssetEntry* lookup(const AssetTable& table, std::string_view asset_path) {
    return table.find(asset_key(asset_path));
}

}  // namespace

std::string request_asset_path(std::string_view request_url) {
    request_url = request_url.substr(0, request_url.find_first_of("?#"));
    const std::string_view origin = app_config::kOrigin;
    std::string_view path = request_url.substr(0, origin.size()) == origin ? request_url.substr(origin.size())
                                                                            : std::string_view{};
    // With this, "/docs/" and "/docs" give the same path, "docs", whose third candidate is
    // "docs/index.html".
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    if (decoded.empty()) return "index.html";
    // Drops the first character (normally the leading "/") as a whole UTF-8 sequence.
    std::size_t first = 1;
    while (first < decoded.size() && (static_cast<unsigned char>(decoded[first]) & 0xC0) == 0x80) ++first;
    return decoded.substr(first);
}

std::string asset_key(std::string_view asset_path) {
    std::string key;
    std::size_t start = 0;
    // The `<=` lets a final segment end at the text's end; `start` then becomes size + 1 and the
    // loop stops. "a//b\c" gives "/a/b/c". A ".." stays an ordinary segment, as keys are only
    // compared with table keys.
    while (start <= asset_path.size()) {
        const std::size_t end = std::min(asset_path.find_first_of("/\\", start), asset_path.size());
        if (end > start) {
            key += '/';
            key += asset_path.substr(start, end - start);
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

ResolvedAsset resolve_asset(const AssetTable& table, std::string_view request_url) {
    ResolvedAsset resolved;
    resolved.requested_path = request_asset_path(request_url);
    const std::string& path = resolved.requested_path;
    // Order matters: the exact name wins over the ".html" page, which wins over a folder's index
    // page.
    const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html", "index.html"};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        resolved.entry = lookup(table, candidates[i]);
        if (resolved.entry != nullptr) return resolved;
        if (i + 1 < candidates.size()) {
            host_log("halvex::assets", LogLevel::Debug,
                     "Asset `" + candidates[i] + "` not found; fallback to " + candidates[i + 1]);
        }
    }
    host_log("halvex::assets", LogLevel::Error, "asset not found: " + path);
    return resolved;
}

}  // namespace halvex
