#include "shell_service.h"

#include "host_log.h"
#include "json_args.h"

#include <regex>

namespace halvex {

bool open_path_is_allowed(std::string_view path) {
    static const std::regex pattern{std::string(kOpenPathPattern)};
    return std::regex_search(path.begin(), path.end(), pattern);
}

std::string open_path_refusal() {
    return "Scoped command argument at position 0 was found, but failed regex validation " +
           std::string(kOpenPathPattern);
}

ShellService::ShellService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<WorkerPool> pool)
    : m_opener(std::move(opener)), m_pool(std::move(pool)) {}

void ShellService::call(const std::string&, nlohmann::json args, BridgeCallback done) {
    const std::string path = string_arg(args, "path").value_or("");
    if (!open_path_is_allowed(path)) {
        done(BridgeResult::failure(open_path_refusal()));
        return;
    }
    m_pool->post([opener = m_opener, path, done = std::move(done)] {
        const Status status = opener->open(path);
        if (!status.ok) host_log("halvex::shell", LogLevel::Warn, "could not open " + path + ": " + status.error);
        done(status.ok ? BridgeResult::success() : BridgeResult::failure(status.error));
    });
}

}  // namespace halvex
