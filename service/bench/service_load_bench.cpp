// What one user's floods and stalls cost everyone else, and what one integration response costs in
// memory. Starts halvex-service with integrations allowed on this machine and a loopback endpoint
// serving 8 MiB responses of several shapes, then prints:
//  - the service's peak resident memory above idle while it reads each response (goal <= 50 MB), and
//    what stays resident afterwards;
//  - another user's GET /api/settings latency (median and slowest of 20) with the service idle, while 70
//    connections send their bodies a byte at a time, and while one user sends integration tests in a
//    loop from 70 threads against endpoints that never answer.

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_size.h"
#include "process_memory.h"
#include "support/loopback_endpoint.h"
#include "support/profile_arguments.h"
#include "support/raw_connection.h"
#include "support/service_client.h"
#include "support/service_process.h"

using namespace halvex::test;
using halvex::bench::reset_peak;
using halvex::bench::status_kb;

namespace {

// Upper bound for the built bodies. Each builder leaves room for its closing brackets, so a
// finished body stays just below this size.
const std::size_t response_bytes = halvex::bench::sized<std::size_t>(8 * 1024 * 1024, 1024 * 1024) - 16;

// A JSON array filled with copies of `element` up to the response size.
std::string array_of(const std::string& element) {
    // With "{}" each further copy adds three bytes, comma included, so about 8.39 million bytes
    // hold the 2.8 million records named in the case table.
    std::string body = "[" + element;
    while (body.size() + element.size() + 2 < response_bytes) body += "," + element;
    return body + "]";
}

// The 24 spare bytes cover the longest member plus the closing "}]". A member with a six-digit
// column, such as ,"c123456":0, takes 12 bytes, which gives roughly 700,000 members in 8 MiB.
std::string wide_record() {
    std::string body = "[{";
    for (int column = 0; body.size() + 24 < response_bytes; ++column) body += (column ? ",\"c" : "\"c") + std::to_string(column) + "\":0";
    return body + "}]";
}

// Sixty arrays around one object make 61 levels, and array_of wraps one more around them, so the
// body sent nests 62 deep.
std::string deep_record() { return std::string(60, '[') + "{\"id\":1}" + std::string(60, ']'); }

struct Latency {
    double median_ms = 0;
    double slowest_ms = 0;
};

// Probes run one after another, so each time is that of a single call. An answer other than 200 is
// still timed and counted, with its status on stderr.
Latency settings_latency(const ServiceClient& client, const TestUser& user) {
    std::vector<double> times;
    for (int probe = 0; probe < 20; ++probe) {
        auto started = std::chrono::steady_clock::now();
        Reply reply = client.api("GET", "/settings?userId=" + user.id, user.jwt);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        if (reply.status != 200) std::fprintf(stderr, "settings answered %d\n", reply.status);
    }
    std::sort(times.begin(), times.end());
    // With 20 sorted samples this takes index 10, the upper of the two middle values.
    return {times[times.size() / 2], times.back()};
}

// Saves one integration with one GET endpoint at `url`. Its id, "bench", is what the later calls
// send as integrationId, so the two must stay the same.
void configure(const ServiceClient& client, const TestUser& user, const std::string& organisation, const std::string& url) {
    nlohmann::json endpoint = {{"id", "e1"}, {"label", "bench"}, {"dataUrl", url}, {"method", "GET"}, {"dataType", "rows"}, {"responsePath", ""}};
    nlohmann::json integration = {{"id", "bench"}, {"name", "Bench"}, {"type", "custom"}, {"endpoints", {endpoint}},
                                  {"enabled", true}, {"push_to_knowledge", false}};
    client.api("POST", "/settings", user.jwt,
               nlohmann::json{{"userId", user.id}, {"organisationId", organisation}, {"settingKey", "integrations_config"},
                              {"settingValue", nlohmann::json::array({integration})}});
}

}  // namespace

int main() {
    // The handlers below keep pointers to these strings. Declared before the endpoint, they are
    // destroyed after it.
    const std::string empty_objects = array_of("{}");
    const std::string deep = array_of(deep_record());
    const std::string wide = wide_record();
    LoopbackEndpoint endpoint;
    for (auto [path, body] : {std::pair{"/empty-objects", &empty_objects}, std::pair{"/deep", &deep}, std::pair{"/wide", &wide}})
        // Sent as it is: the endpoint would otherwise spend seconds compressing the varied text of the wide record.
        endpoint.server.Get(path, [body](const httplib::Request&, httplib::Response& response) { response.set_content(*body, "application/octet-stream"); });
    endpoint.server.Get("/slow", [&endpoint](const httplib::Request&, httplib::Response&) { endpoint.hold(); });
    // Started once all routes are in place, because httplib does not lock its route tables against
    // requests being served.
    endpoint.start();

    ServiceProcess service(profile_arguments("load-bench", "INTEGRATION_HOSTS=loopback\nINTEGRATION_REQUEST_SECONDS=5"));
    ServiceClient client(service.port());
    std::vector<TestUser> users;
    std::vector<std::string> organisations;
    for (int index = 0; index < 3; ++index) {
        users.push_back(sign_up(client, "Bench " + std::to_string(index)));
        organisations.push_back(create_organisation(client, users.back()));
    }
    // Taken after the loop, since a push_back that grows the vector would leave the reference
    // dangling. Users 0 and 1 make the load, and this one only reads settings.
    const TestUser& observer = users[2];

    std::printf("integration responses: peak resident memory above idle (goal <= 50 MB), and what stays after\n");
    struct MemoryCase {
        const char* name;
        const char* path;
        const char* operation;
        int users;  // each calls twice at once, the most one user may
    } memory_cases[] = {
        {"8 MiB of {} (2.8 M records), test", "/empty-objects", "test", 1},
        {"8 MiB of {} (2.8 M records), sync", "/empty-objects", "sync", 1},
        {"8 MiB, one record of 700,000 members, test", "/wide", "test", 1},
        {"8 MiB of records nested 60 deep, sync", "/deep", "sync", 1},
        {"8 MiB of {}, four tests at once", "/empty-objects", "test", 2},
    };
    for (const MemoryCase& c : memory_cases) {
        // Configuring comes before the idle reading, so the cost of saving the setting is not
        // charged to the response.
        for (int index = 0; index < c.users; ++index) configure(client, users[index], organisations[index], endpoint.url(c.path));
        long idle = status_kb(service.pid(), "VmRSS");
        // VmHWM is a high-water mark. Without a reset, a case would report the peak of a larger
        // one before it.
        reset_peak(service.pid());
        std::vector<std::thread> callers;
        // Sized before the threads start, and each thread writes only its own slot, so no lock is
        // needed. The slots are read after the joins.
        std::vector<std::string> failures(c.users * 2);
        for (int index = 0; index < c.users * 2; ++index)
            callers.emplace_back([&, index, user = users[index / 2]] {
                Reply reply = client.api("POST", std::string("/integrations/") + c.operation, user.jwt, nlohmann::json{{"integrationId", "bench"}});
                if (reply.status != 200) failures[index] = std::to_string(reply.status) + " " + reply.text.substr(0, 160);
            });
        for (std::thread& caller : callers) caller.join();
        long peak = status_kb(service.pid(), "VmHWM");
        long after = status_kb(service.pid(), "VmRSS");
        // The readings are in kB, so a peak 51,200 kB above idle prints as 50.0 MB. The second
        // figure can be negative if the service ends up below its idle size.
        std::printf("  %-46s peak %6.1f MB   after %6.1f MB\n", c.name, (peak - idle) / 1024.0, (after - idle) / 1024.0);
        for (const std::string& failure : failures)
            if (!failure.empty()) std::printf("    a call failed: %s\n", failure.c_str());
    }

    std::printf("another user's GET /api/settings (20 calls: median / slowest)\n");
    // Measured before either load starts, as the baseline for the two figures that follow.
    Latency idle = settings_latency(client, observer);
    std::printf("  %-46s %8.1f ms / %8.1f ms\n", "idle", idle.median_ms, idle.slowest_ms);

    {
        // At one byte every 200 ms a body of 1,000,000 bytes would take over 55 hours, so none
        // completes while the probes run.
        const std::string request = raw_request("POST", "/", {"Content-Type: text/plain"}, std::string(1'000'000, 'x'));
        // Four bytes for the blank line and one of the body. If the blank line starts at 80, the
        // first 85 bytes go out at once and the trickle goes on from index 85.
        std::size_t sent = request.find("\r\n\r\n") + 5;
        std::vector<RawConnection> slow;
        for (int index = 0; index < 70; ++index) {
            slow.emplace_back(service.port());
            slow.back().send(request.substr(0, sent));
        }
        std::atomic<bool> trickling{true};
        std::thread trickle([&] {
            // Each round sends the same next byte on all 70 connections. From here until the join
            // only this thread uses them.
            for (std::size_t at = sent; trickling; ++at) {
                for (RawConnection& connection : slow) connection.send(request.substr(at, 1));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        Latency stalled = settings_latency(client, observer);
        trickling = false;
        // Joined before the block ends, because the thread still refers to the connections and the
        // request text.
        trickle.join();
        std::printf("  %-46s %8.1f ms / %8.1f ms\n", "70 bodies sent a byte every 200 ms", stalled.median_ms, stalled.slowest_ms);
    }
    {
        // Saved before the flood starts, so that its calls find the endpoint that holds them.
        configure(client, users[0], organisations[0], endpoint.url("/slow"));
        std::atomic<bool> flooding{true};
        std::atomic<int> refused{0};
        std::vector<std::thread> flood;
        for (int index = 0; index < 70; ++index)
            flood.emplace_back([&] {
                // Each thread sends its next call once the last is answered, so at most 70 are
                // open at a time. A 429 is counted and followed at once by another try.
                while (flooding)
                    if (client.api("POST", "/integrations/test", users[0].jwt, nlohmann::json{{"integrationId", "bench"}}).status == 429) ++refused;
            });
        Latency flooded = settings_latency(client, observer);
        flooding = false;
        // The flag is read only between calls, so each join waits for the call in flight. After
        // that the refused count is final.
        for (std::thread& thread : flood) thread.join();
        std::printf("  %-46s %8.1f ms / %8.1f ms   (%d calls turned away)\n", "one user's integration tests from 70 threads", flooded.median_ms,
                    flooded.slowest_ms, refused.load());
    }
    return 0;
}
