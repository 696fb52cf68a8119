/*
 * Builds the bridge and its services on a thread with a chosen stack size and hands back either
 * the context or an error text. The notification, shell and store services are given one worker
 * pool, while the HTTP service gets none. The caller waits for the thread, which is why the work
 * can write straight into the caller's result.
 */
#include "app_context.h"

#include "app_config.h"
#include "host_log.h"
#include "http_service.h"
#include "large_stack_thread.h"
#include "notification_service.h"
#include "shell_service.h"
#include "startup_messages.h"
#include "store_service.h"
#include "worker_pool.h"

#include <exception>

namespace halvex {
namespace {

constexpr std::size_t kWorkerThreads = 2;

std::unique_ptr<AppContext> create_context(HostDependencies dependencies) {
    auto pool = std::make_shared<WorkerPool>(kWorkerThreads);
    // The context stays local until every service is registered, so an exception on the way
    // destroys it and no half-built context reaches the result.
    auto context = std::make_unique<AppContext>();
    context->bridge = std::make_unique<Bridge>();
    Bridge& bridge = *context->bridge;
    bridge.add_service(std::make_shared<NotificationService>(std::move(dependencies.notifier), pool));
    bridge.add_service(std::make_shared<ShellService>(std::move(dependencies.opener), pool));
    bridge.add_service(std::make_shared<HttpService>(std::move(dependencies.scope),
                                                     dependencies.cache_dir / app_config::kCookieJarName));
    bridge.add_service(std::make_shared<StoreService>(dependencies.data_dir, pool));
    return context;
}

}  // namespace

HostDependencies default_dependencies(std::shared_ptr<Notifier> notifier, std::shared_ptr<UrlOpener> opener) {
    return {std::move(notifier), std::move(opener), UrlScope::for_build_profile(), app_config::data_dir(),
            app_config::cache_dir()};
}

AppContextResult build_app_context(HostDependencies dependencies) {
    AppContextResult result;
    const bool ran = run_on_thread_with_stack(kContextStackBytes, [&] {
        // Caught on the building thread, since an exception does not cross to the waiting thread
        // by itself. The context then stays null and the error holds the reason.
        try {
            result.context = create_context(std::move(dependencies));
        } catch (const std::exception& error) {
            result.error = std::string(startup_messages::kContextPanicked) + ": " + error.what();
        }
    });
    // Without a thread the work never ran, so the context is null and this is the only error set.
    if (!ran) result.error = startup_messages::kThreadCreationFailed;
    if (!result.error.empty()) host_log("halvex::startup", LogLevel::Error, result.error);
    return result;
}

}  // namespace halvex
