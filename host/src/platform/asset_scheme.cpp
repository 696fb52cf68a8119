/*
 * Serves web view requests for the application's own scheme from memory. Registration ties the
 * scheme to a callback, which looks up the asset for the requested URI, wraps its body in a stream
 * without copying it, and finishes the request with status, type and headers.
 */
#include "asset_scheme.h"

#include "core/app_config.h"
#include "core/embedded_asset_server.h"

#include <string>

namespace halvex::platform {
namespace {

void answer_asset_request(WebKitURISchemeRequest* request, gpointer /*user_data*/) {
    // Lives on the heap because WebKit may read the body after this callback has returned. The
    // GBytes owns the whole AssetResponse, and its free function deletes it when the last
    // reference goes.
    auto* response = new AssetResponse(serve_asset(webkit_uri_scheme_request_get_uri(request)));
    const auto size = static_cast<gint64>(response->body.size());
    GBytes* body = g_bytes_new_with_free_func(response->body.data(), response->body.size(),
                                              [](gpointer data) { delete static_cast<AssetResponse*>(data); }, response);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);

    WebKitURISchemeResponse* scheme_response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(scheme_response, response->status, nullptr);
    webkit_uri_scheme_response_set_content_type(scheme_response, response->content_type.c_str());
    // The header map replaces WebKit's own, so it carries Content-Type as well.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    // Takes ownership of the header map, which is why it is not released below.
    webkit_uri_scheme_response_set_http_headers(scheme_response, headers);
    webkit_uri_scheme_request_finish_with_response(request, scheme_response);

    // Drops only the local references. This must come last: the response fields used above stay
    // valid through the reference held on the body.
    g_object_unref(scheme_response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    const std::string scheme(app_config::kScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_asset_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace halvex::platform
