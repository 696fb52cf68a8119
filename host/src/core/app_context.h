#pragma once
// Everything the window needs that is built before it opens: the bridge with its services.

#include "bridge.h"
#include "notifier.h"
#include "url_opener.h"
#include "url_scope.h"

#include <filesystem>
#include <memory>
#include <string>

namespace halvex {

struct HostDependencies {
    std::shared_ptr<Notifier> notifier;
    std::shared_ptr<UrlOpener> opener;
    UrlScope scope;                       // allow-list of the HTTP service
    std::filesystem::path data_dir;       // key-value store files
    std::filesystem::path cache_dir;      // cookie jar
};

struct AppContext {
    std::unique_ptr<Bridge> bridge;
};

struct AppContextResult {
    std::unique_ptr<AppContext> context;
    std::string error;  // one of startup_messages, with details; empty on success
};

// Dependencies of the installed program: per-user folders and the deployment profile's allow-list.
HostDependencies default_dependencies(std::shared_ptr<Notifier> notifier, std::shared_ptr<UrlOpener> opener);

// Builds the context on a thread with an 8 MiB stack and waits for it. Services are registered in
// the order logging, notification, shell opener, http, store.
AppContextResult build_app_context(HostDependencies dependencies);

}  // namespace halvex
