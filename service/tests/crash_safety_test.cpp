/*
 * Four threads create documents and note the id of each one answered with 201. Once 80 are noted,
 * the service is killed, started again and asked for its documents, and each noted id is looked up
 * among them. The mutex guards the noted ids while the writers run, and the condition variable
 * wakes the main thread when there are enough.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "support/service_test.h"

namespace halvex::test {

using CrashSafetyTest = ServiceTest;

// Every write the service acknowledged survives a SIGKILL in the middle of a burst of writes.
TEST_F(CrashSafetyTest, AcknowledgedWritesSurviveKill9) {
    TestUser user = sign_up(client);
    std::string organisation = create_organisation(client, user);
    const std::string records = documents_path + "integration_data/documents";

    std::mutex mutex;
    std::condition_variable enough;
    std::set<std::string> acknowledged;
    std::atomic<bool> stop{false};
    auto writer = [&](int writer_number) {
        for (int index = 0; !stop; ++index) {
            try {
                Reply reply = client.v1("POST", records,
                                        nlohmann::json{{"documentId", "unique()"},
                                                       {"data", {{"organisation_id", organisation}, {"writer", writer_number}, {"index", index}}}},
                                        user.session());
                // Any other status promises nothing, so its document is not expected after the
                // restart.
                if (reply.status != 201) continue;
                std::lock_guard lock(mutex);
                acknowledged.insert(reply.body["$id"].get<std::string>());
                enough.notify_all();
            } catch (const std::exception&) {
                // An exception that left the thread function would end the whole test process.
                return;  // the service is gone
            }
        }
    };
    std::vector<std::thread> writers;
    for (int number = 0; number < 4; ++number) writers.emplace_back(writer, number);
    {
        std::unique_lock lock(mutex);
        enough.wait(lock, [&] { return acknowledged.size() >= 80; });
    }
    // The kill comes before stop is set, so that writes are still under way. After the joins,
    // acknowledged can be read without the lock.
    service.kill_hard();
    stop = true;
    for (auto& thread : writers) thread.join();

    service.start();
    ServiceClient restarted(service.port());
    // The limit has to exceed the number of stored documents, or an id could look lost when it was
    // only cut off.
    Reply all = restarted.v1("GET", records + queries({{{"method", "limit"}, {"values", {5000}}}}), std::nullopt, user.session());
    ASSERT_EQ(all.status, 200) << all.text;
    std::set<std::string> stored;
    for (const auto& document : all.body["documents"]) stored.insert(document["$id"].get<std::string>());
    // Only this direction is checked: a write may well be stored although the kill swallowed its
    // reply.
    for (const std::string& id : acknowledged) EXPECT_TRUE(stored.count(id)) << "lost acknowledged write " << id;
}

}  // namespace halvex::test
