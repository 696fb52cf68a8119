#pragma once
// Opens http(s), mailto and tel URLs with the system's default handler.

#include "bridge_service.h"
#include "url_opener.h"
#include "worker_pool.h"

#include <memory>
#include <string_view>

namespace halvex {

inline constexpr std::string_view kOpenPathPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// True when `path` may be opened.
bool open_path_is_allowed(std::string_view path);
// The refusal text for a path that fails the pattern.
std::string open_path_refusal();

class ShellService : public BridgeService {
public:
    ShellService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<WorkerPool> pool);

    std::string name() const override { return "shell"; }
    std::vector<std::string> operations() const override { return {"open"}; }
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override;

private:
    std::shared_ptr<UrlOpener> m_opener;
    std::shared_ptr<WorkerPool> m_pool;
};

}  // namespace halvex
