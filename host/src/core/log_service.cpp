/*
 * Turns a page's log call into a host log record, substituting defaults for absent or mistyped
 * arguments, and answers success before the call returns.
 */
#include "log_service.h"

#include "host_log.h"
#include "json_args.h"

namespace halvex {
namespace {

// Levels as numbered by page-side loggers: 1 trace ... 5 error.
LogLevel level_from_number(int number) {
    switch (number) {
        case 1: return LogLevel::Trace;
        case 2: return LogLevel::Debug;
        case 4: return LogLevel::Warn;
        case 5: return LogLevel::Error;
        default: return LogLevel::Info;
    }
}

}  // namespace

void LogService::call(const std::string&, nlohmann::json args, BridgeCallback done) {
    const std::string message = string_arg(args, "message").value_or("");
    const std::string target = "webview:" + string_arg(args, "location").value_or("page");
    // A missing level becomes 3, which has no case of its own and so maps to Info, as do 0 and 9.
    host_log(target, level_from_number(static_cast<int>(integer_arg(args, "level").value_or(3))), message);
    done(BridgeResult::success());
}

}  // namespace halvex
