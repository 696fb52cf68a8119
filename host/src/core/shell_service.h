#pragma once
// Opens http(s), mailto and tel URLs with the system's default handler (see open_path_rule.h).

#include "bridge_service.h"
#include "url_opener.h"
#include "worker_pool.h"

#include <memory>

namespace halvex {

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
