/*
 * Holds named key-value stores in memory and mirrors each to a JSON file in one folder. Each call
 * runs on the pool under one mutex: loading turns a name into an id, and the other operations find
 * their store by that id. Operations that change values write the whole file before they answer,
 * while reload replaces the values in memory with the file's.
 */
#include "store_service.h"

#include "app_config.h"
#include "json_args.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace halvex {
namespace {

// Store names are plain file names inside the data folder: no folders, no "..", no hidden files.
bool is_valid_store_name(std::string_view name) {
    constexpr std::size_t kMaxNameChars = 128;
    const auto is_name_char = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    };
    return !name.empty() && name.size() <= kMaxNameChars && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), is_name_char) && name.find("..") == std::string_view::npos;
}

// The result is an object in every case: a file that cannot be opened, text that is not JSON and
// JSON of another type, such as [1], all give {}. The false argument makes the parser return a
// discarded value instead of throwing.
nlohmann::json read_json_object(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// Writes a sibling file and renames it over the store, so that a crash never leaves half a file.
bool write_file_atomically(const std::filesystem::path& file, const std::string& content) {
    // The temporary file sits beside the store because a rename replaces its target in one step
    // only within one file system.
    const std::filesystem::path temporary = file.string() + ".tmp";
    // O_NOFOLLOW makes the open fail if the temporary name is a symbolic link, and O_TRUNC clears
    // what an interrupted save left behind.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure, and the flush comes before the rename. If either step
    // fails, the store's file keeps its former content.
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    return written && std::rename(temporary.c_str(), file.c_str()) == 0;
}

BridgeResult unknown_store(std::uint64_t id) {
    return BridgeResult::failure("store with id " + std::to_string(id) + " not found");
}

}  // namespace

StoreService::StoreService(std::filesystem::path folder, std::shared_ptr<WorkerPool> pool)
    : m_folder(std::move(folder)), m_pool(std::move(pool)) {}

std::vector<std::string> StoreService::operations() const {
    return {"load", "get_store", "set",    "get",    "has",   "delete", "clear",
            "reset", "keys",     "values", "entries", "length", "reload", "save"};
}

void StoreService::call(const std::string& operation, nlohmann::json args, BridgeCallback done) {
    // The task uses this, so the service must outlive the tasks it has posted. run has returned
    // and released the mutex by the time done is called, so a callback does not hold up other
    // operations.
    m_pool->post([this, operation, args = std::move(args), done = std::move(done)] { done(run(operation, args)); });
}

BridgeResult StoreService::run(const std::string& operation, const nlohmann::json& args) {
    // The lock covers the maps, the values and the file writes, so two saves cannot use the same
    // temporary file at once.
    std::lock_guard lock(m_mutex);
    if (operation == "load" || operation == "get_store") {
        const std::optional<std::string> path = string_arg(args, "path");
        if (!path || !is_valid_store_name(*path)) return BridgeResult::failure("invalid store path");
        const auto known = m_ids_by_name.find(*path);
        // Loading a known name again returns its existing id and ignores the new options, so
        // callers using one name share one store.
        if (known != m_ids_by_name.end()) return BridgeResult::success(known->second);
        // For a name not yet loaded, get_store succeeds with null and creates nothing.
        return operation == "load" ? load(args) : BridgeResult::success(nullptr);
    }
    const std::optional<std::uint64_t> id = id_arg(args, "rid");
    if (!id) return BridgeResult::failure("missing store id");
    const auto store = m_stores.find(*id);
    if (store == m_stores.end()) return unknown_store(*id);
    return run_on_store(operation, store->second, args);
}

BridgeResult StoreService::load(const nlohmann::json& args) {
    // run has already checked that the path is present and valid, and it holds the mutex.
    const std::string name = *string_arg(args, "path");
    const nlohmann::json* options = json_member(args, "options");
    const nlohmann::json* defaults = options ? json_member(*options, "defaults") : nullptr;
    Store store{m_folder / name, defaults && defaults->is_object() ? *defaults : nlohmann::json::object(), {}};
    // Defaults are not merged into an existing file: with defaults {"a":1} and a file {"b":2}, the
    // store holds only b.
    store.values = std::filesystem::exists(store.file) ? read_json_object(store.file) : store.defaults;
    const std::uint64_t id = m_next_id++;
    m_stores.emplace(id, std::move(store));
    m_ids_by_name[name] = id;
    return BridgeResult::success(id);
}

BridgeResult StoreService::run_on_store(const std::string& operation, Store& store, const nlohmann::json& args) {
    nlohmann::json& values = store.values;
    const std::string key = string_arg(args, "key").value_or("");
    if (operation == "get") {
        const bool exists = values.contains(key);
        // The flag tells a stored null, [null, true], from a missing key, [null, false].
        return BridgeResult::success(nlohmann::json::array({exists ? values[key] : nlohmann::json(), exists}));
    }
    if (operation == "has") return BridgeResult::success(values.contains(key));
    if (operation == "length") return BridgeResult::success(values.size());
    if (operation == "keys" || operation == "values" || operation == "entries") {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [name, value] : values.items()) {
            list.push_back(operation == "keys"     ? nlohmann::json(name)
                           : operation == "values" ? value
                                                   : nlohmann::json::array({name, value}));
        }
        return BridgeResult::success(std::move(list));
    }
    if (operation == "reload") {
        // Defaults play no part here, so a missing file leaves the store empty.
        store.values = read_json_object(store.file);
        return BridgeResult::success();
    }
    if (operation == "save") return save(store);
    if (operation == "set") {
        const nlohmann::json* value = json_member(args, "value");
        values[key] = value ? *value : nlohmann::json();
        // Memory changes before the write, so after a failed save the new value can still be read.
        return save(store);
    }
    if (operation == "delete") {
        const bool existed = values.erase(key) > 0;
        const BridgeResult saved = save(store);
        // The answer tells whether the key was there; the file is written in both cases.
        return saved.ok ? BridgeResult::success(existed) : saved;
    }
    // Whatever reaches this line replaces all values, so a new operation must be matched above it.
    values = operation == "reset" ? store.defaults : nlohmann::json::object();  // clear, reset
    return save(store);
}

BridgeResult StoreService::save(Store& store) {
    // The folder must exist before the temporary file can be created. The replace handler
    // substitutes invalid UTF-8 in the values, where the default one would throw.
    if (!app_config::ensure_private_dir(m_folder) || !write_file_atomically(store.file, store.values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
        return BridgeResult::failure("failed to save store " + store.file.filename().string());
    }
    return BridgeResult::success();
}

}  // namespace halvex
