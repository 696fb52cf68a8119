#pragma once
// Persistent key-value stores: one JSON object per store, kept in a file of the data folder and
// written through on every change.

#include "bridge_service.h"
#include "worker_pool.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace halvex {

class StoreService : public BridgeService {
public:
    StoreService(std::filesystem::path folder, std::shared_ptr<WorkerPool> pool);

    std::string name() const override { return "store"; }
    std::vector<std::string> operations() const override;
    void call(const std::string& operation, nlohmann::json args, BridgeCallback done) override;

private:
    struct Store {
        std::filesystem::path file;
        nlohmann::json defaults;
        nlohmann::json values;
    };

    BridgeResult run(const std::string& operation, const nlohmann::json& args);
    BridgeResult load(const nlohmann::json& args);
    BridgeResult run_on_store(const std::string& operation, Store& store, const nlohmann::json& args);
    BridgeResult save(Store& store);

    std::filesystem::path m_folder;
    std::shared_ptr<WorkerPool> m_pool;
    std::mutex m_mutex;
    std::uint64_t m_next_id = 1;
    std::map<std::uint64_t, Store> m_stores;
    std::map<std::string, std::uint64_t> m_ids_by_name;
};

}  // namespace halvex
