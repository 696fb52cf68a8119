/*
 * Turns the page's JSON into a typed request and stops at the first problem with an error text
 * instead of a request. Checks run in a fixed order, method and URL first, so the error names the
 * earliest fault. The URL is only copied here; its scheme and scope are judged by the HTTP
 * service.
 */
#include "http_request.h"

#include "json_args.h"

#include <algorithm>
#include <cctype>

namespace halvex {
namespace {

HttpRequestParse invalid(std::string error) { return {std::nullopt, std::move(error)}; }

// RFC 9110 token characters: method and header names.
bool is_token(const std::string& text) {
    static const std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

// A line break would start a new header in the outgoing request, and a zero byte would cut the
// value short once it is passed on as a C string.
bool is_header_value(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Null gives an empty body, which is different from the empty optional that reports an unusable
// type. Binary values are copied as they are, while a list is converted element by element.
std::optional<std::string> body_bytes(const nlohmann::json& data) {
    if (data.is_null()) return std::string();
    if (data.is_binary()) return std::string(data.get_binary().begin(), data.get_binary().end());
    if (!data.is_array()) return std::nullopt;
    std::string bytes;
    bytes.reserve(data.size());
    for (const nlohmann::json& value : data) {
        // Negative numbers, fractions and strings are not unsigned numbers and fail the whole
        // body.
        if (!value.is_number_unsigned() || value.get<unsigned>() > 255) return std::nullopt;
        bytes.push_back(static_cast<char>(value.get<unsigned>()));
    }
    return bytes;
}

}  // namespace

HttpRequestParse parse_http_request(const nlohmann::json& args) {
    const nlohmann::json* config = json_member(args, "clientConfig");
    if (config == nullptr || !config->is_object()) return invalid("missing clientConfig");
    HttpRequestSpec request_spec;
    request_spec.method = string_arg(*config, "method").value_or("GET");
    // Upper case is needed because the service compares the method with "GET", "HEAD", "POST" and
    // others exactly.
    std::transform(request_spec.method.begin(), request_spec.method.end(), request_spec.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!is_token(request_spec.method)) return invalid("invalid method " + request_spec.method);
    const std::optional<std::string> url = string_arg(*config, "url");
    if (!url) return invalid("missing url");
    request_spec.url = *url;

    // A missing or null list means no headers; an empty array has the same effect.
    if (const nlohmann::json* headers = json_member(*config, "headers"); headers && !headers->is_null()) {
        if (!headers->is_array()) return invalid("headers must be a list of [name, value] pairs");
        for (const nlohmann::json& pair : *headers) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                return invalid("headers must be a list of [name, value] pairs");
            }
            const auto name = pair[0].get<std::string>();
            const auto value = pair[1].get<std::string>();
            if (!is_token(name) || !is_header_value(value)) return invalid("invalid header " + name);
            // Appending keeps the page's order and lets one name appear several times.
            request_spec.headers.emplace_back(name, value);
        }
    }
    if (const nlohmann::json* data = json_member(*config, "data")) {
        std::optional<std::string> bytes = body_bytes(*data);
        if (!bytes) return invalid("data must be bytes or null");
        request_spec.body = std::move(*bytes);
    }
    // Unsupported options are refused rather than ignored, so the page does not believe they took
    // effect.
    if (const nlohmann::json* proxy = json_member(*config, "proxy"); proxy && !proxy->is_null()) {
        return invalid("proxy configuration is not supported");
    }
    if (const nlohmann::json* danger = json_member(*config, "danger"); danger && !danger->is_null()) {
        return invalid("danger options are not supported");
    }
    if (const auto redirections = integer_arg(*config, "maxRedirections")) {
        // A negative count becomes 0, which makes the service hand redirect responses to the page
        // instead of following them.
        request_spec.max_redirections = std::max<long>(0, static_cast<long>(*redirections));
    }
    if (const auto timeout = integer_arg(*config, "connectTimeout")) {
        // The minimum is 1 because libcurl reads a connect timeout of 0 as its built-in default,
        // not as "at once".
        request_spec.connect_timeout_ms = std::max<long>(1, static_cast<long>(*timeout));
    }
    return {std::move(request_spec), {}};
}

}  // namespace halvex
