/*
 * Turns the command line into a TestLaunchOptions value. Parsing never stops at a bad argument: it
 * adds a message to `errors` and goes on, and run_host ends the process with the first one. Scope
 * switches go through parse_scope_origin, which accepts a bare origin only.
 */
#include "test_launch_options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace halvex::platform {

// "http(s)://host[:port]" with a host of letters, digits, dots and dashes and a port of 1 to 5 digits.
std::optional<ScopeEntry> parse_scope_origin(const std::string& origin) {
    const std::size_t separator = origin.find("://");
    if (separator == std::string::npos) return std::nullopt;
    const std::string scheme = origin.substr(0, separator);
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const std::string_view authority = std::string_view(origin).substr(separator + 3);
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    const auto is_host_char = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; };
    const auto is_digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // A path, a trailing slash or user information fails here or in the port check, because '/'
    // and '@' are not allowed in either.
    if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_char)) return std::nullopt;
    if (colon != std::string_view::npos &&
        (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit))) {
        return std::nullopt;
    }
    ScopeEntry entry{scheme, std::string(host), port.empty() ? 0 : std::stoi(std::string(port))};
    for (auto& c : entry.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return entry;
}

TestLaunchOptions parse_test_launch_options(int argc, char** argv) {
    constexpr std::string_view kScopePrefix = "--test-scope=";
    constexpr std::string_view kOpenedUrlsPrefix = "--record-opened-urls=";
    TestLaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--automation") {
            options.automation = true;
        } else if (argument == "--accelerated-compositing") {
            options.accelerated_compositing = true;
        } else if (argument.rfind(kScopePrefix, 0) == 0) {
            // Each valid scope switch adds an entry, so it can be repeated.
            if (auto entry = parse_scope_origin(argument.substr(kScopePrefix.size()))) options.extra_scope.push_back(*entry);
            else options.errors.push_back("not an http(s) origin: " + argument);
        } else if (argument.rfind(kOpenedUrlsPrefix, 0) == 0 && argument.size() > kOpenedUrlsPrefix.size()) {
            // When this switch is repeated, the last file wins.
            options.opened_urls_file = argument.substr(kOpenedUrlsPrefix.size());
        } else {
            // Also reached by the record switch with an empty file name.
            options.errors.push_back("unknown argument: " + argument);
        }
    }
    return options;
}

}  // namespace halvex::platform
