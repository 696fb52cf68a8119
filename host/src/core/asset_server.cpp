/*
 * Answers a request by resolving its URL to an entry, decompressing that entry and naming its
 * content type. Success gives status 200; a missing entry or failed decompression is logged and
 * gives status 500 with the message as body. Each request decompresses anew, as nothing is cached
 * here.
 */
#include "asset_server.h"

#include "app_config.h"
#include "asset_path.h"
#include "brotli_codec.h"
#include "content_type.h"
#include "host_log.h"

namespace halvex {
namespace {

AssetResponse make_response(int status, std::string content_type, std::string body) {
    // Copies the type, because the header on the next line takes the original by move.
    AssetResponse response{status, content_type, std::move(body), {}};
    response.headers = {{"Content-Type", std::move(content_type)},
                        {"Access-Control-Allow-Origin", std::string(app_config::kOrigin)}};
    return response;
}

AssetResponse error_response(const std::string& message) {
    host_log("halvex::assets", LogLevel::Error, message);
    return make_response(500, "text/plain", message);
}

}  // namespace

AssetResponse serve_asset_from(const AssetTable& table, std::string_view request_url) {
    const ResolvedAsset resolved = resolve_asset(table, request_url);
    if (resolved.entry == nullptr) return error_response("asset not found: " + resolved.requested_path);
    std::optional<std::string> content = brotli_decompress(
        std::string_view(reinterpret_cast<const char*>(resolved.entry->data), resolved.entry->size));
    if (!content) return error_response("failed to decompress asset " + std::string(resolved.entry->key));
    // Must run before the content is moved into the response, since the type may depend on it.
    std::string type = content_type_for(resolved.requested_path, *content);
    return make_response(200, std::move(type), std::move(*content));
}

}  // namespace halvex
