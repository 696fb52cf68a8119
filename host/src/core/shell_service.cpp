/*
 * Checks the path on the caller's thread, then opens it on the pool. A refusal calls done at once;
 * otherwise done runs on a worker thread once the attempt has ended, with the opener's error if it
 * failed.
 */
#include "shell_service.h"

#include "host_log.h"
#include "json_args.h"

#include "open_path_rule.h"

namespace halvex {
namespace {

// Paths may be megabytes long; the log keeps their start.
constexpr std::size_t kLoggedPathChars = 200;

}  // namespace

ShellService::ShellService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<WorkerPool> pool)
    : m_opener(std::move(opener)), m_pool(std::move(pool)) {}

void ShellService::call(const std::string&, nlohmann::json args, BridgeCallback done) {
    // A missing path becomes an empty text, which the rule refuses because its expression needs a
    // scheme.
    const std::string path = string_arg(args, "path").value_or("");
    if (std::optional<std::string> refusal = open_path_refusal(path)) {
        done(BridgeResult::failure(std::move(*refusal)));
        return;
    }
    m_pool->post([opener = m_opener, path, done = std::move(done)] {
        const Status status = opener->open(path);
        if (!status.ok) host_log("halvex::shell", LogLevel::Warn, "could not open " + path.substr(0, kLoggedPathChars) + ": " + status.error);
        done(status.ok ? BridgeResult::success() : BridgeResult::failure(status.error));
    });
}

}  // namespace halvex
