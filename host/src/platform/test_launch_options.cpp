#include "test_launch_options.h"

#include <regex>
#include <string_view>

namespace halvex::platform {

std::optional<ScopeEntry> parse_scope_origin(const std::string& origin) {
    static const std::regex pattern(R"(^(https?)://([A-Za-z0-9.-]+)(?::([0-9]{1,5}))?$)");
    std::smatch match;
    if (!std::regex_match(origin, match, pattern)) return std::nullopt;
    ScopeEntry entry{match[1], match[2], match[3].matched ? std::stoi(match[3]) : 0};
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
            if (auto entry = parse_scope_origin(argument.substr(kScopePrefix.size()))) options.extra_scope.push_back(*entry);
            else options.errors.push_back("not an http(s) origin: " + argument);
        } else if (argument.rfind(kOpenedUrlsPrefix, 0) == 0 && argument.size() > kOpenedUrlsPrefix.size()) {
            options.opened_urls_file = argument.substr(kOpenedUrlsPrefix.size());
        } else {
            options.errors.push_back("unknown argument: " + argument);
        }
    }
    return options;
}

}  // namespace halvex::platform
