/*
 * Starts the program: it parses the options, reads the deployment profile, opens the service
 * state, and then either seeds the demo workspace or serves. Serving binds the port first, builds
 * the request dispatcher from it, and runs the server until a signal or another stop ends it. Each
 * start-up failure is printed to stderr and becomes exit code 1.
 */
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

#include "app/options.h"
#include "app/request_dispatcher.h"
#include "app/service_state.h"
#include "app/site_policy.h"
#include "http/http_server.h"
#include "http/request_log.h"
#include "portal/portal_settings.h"
#include "seed/demo_workspace.h"
#include "verification/human_check.h"

using namespace halvex;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "halvex-service: %s\n", message.c_str());
    return 1;
}

std::set<std::string> allowed_origins(const Options& options, int port) {
    // Browsers treat the loopback number and localhost as different origins, so both are listed
    // with the bound port. The set drops duplicates that the options repeat.
    std::set<std::string> origins = {"http://127.0.0.1:" + std::to_string(port), "http://localhost:" + std::to_string(port)};
    origins.insert(desktop_origin);
    origins.insert(options.allowed_origins.begin(), options.allowed_origins.end());
    return origins;
}

int seed(ServiceState& state) {
    auto credentials = seed_demo_workspace(state.context(), state.data_dir());
    if (!credentials) return fail("cannot seed the demo workspace: " + credentials.error().message);
    std::printf("%s demo workspace\n  e-mail:   %s\n  password: %s\n", credentials->created ? "Created the" : "Found the",
                credentials->email.c_str(),
                credentials->password.empty() ? "(unknown: demo-credentials.txt is gone)" : credentials->password.c_str());
    std::printf("Nothing is serving: --seed-demo only seeds. Start halvex-service without it to serve.\n");
    return 0;
}

// Where the demo workspace's sign-in is kept, when this data folder has one.
void print_demo_sign_in_place(const std::filesystem::path& data_dir) {
    std::filesystem::path credentials = data_dir / demo_credentials_file;
    std::error_code missing;
    // The error_code overload makes a failed check count as no file instead of throwing. Only the
    // path is logged, not the file's content.
    if (std::filesystem::exists(credentials, missing))
        write_log_line("demo workspace sign-in: " + credentials.string());
}

int serve(const Options& options, const DeployProfile& profile, ServiceState& state) {
    // SIGINT and SIGTERM are taken by one waiting thread; every other thread has them blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A new thread inherits the mask of the thread that starts it, so the signals are blocked
    // before signal_waiter exists; sigwait also needs them blocked.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    auto portal_place = portal_settings(profile);
    if (!portal_place) return fail(portal_place.error().message);

    // The dispatcher needs the bound port for the service's own origin, so it is created after bind.
    std::unique_ptr<RequestDispatcher> dispatcher;
    HttpServerSettings settings;
    settings.port = options.port;
    // The handler holds a reference to the dispatcher pointer, which is still empty here and must
    // be filled before the first request is handled. The pointer is declared before the server, so
    // it is also destroyed after it.
    HttpServer server(
        settings, [&dispatcher](HttpRequest& request, HttpResponse& response, int rejected) { dispatcher->handle(request, response, rejected); },
        [](const HttpRequest& request, int status, double ms) { write_log_line(request_log_line(request, status, ms)); });
    auto port = server.bind();
    if (!port) return fail(port.error().message);
    std::optional<PortalSite> portal;
    // The outer result was checked above; the inner value may be absent, and then the dispatcher
    // gets no portal.
    if (*portal_place) portal.emplace(state.context(), **portal_place);
    dispatcher = std::make_unique<RequestDispatcher>(state.context(), state.datasets(), allowed_origins(options, *port),
                                                     StaticSite(options.static_dir, site_security_headers(profile)), std::move(portal));

    // Waits for one signal and then asks the server to stop, which lets run return below. As an
    // ordinary thread it may call stop directly, without the limits that apply inside a signal
    // handler.
    std::thread signal_waiter([&server, stop_signals] {
        int received = 0;
        sigwait(&stop_signals, &received);
        server.stop();
    });
    write_log_line("halvex-service listening on http://127.0.0.1:" + std::to_string(*port) + " (data " + state.data_dir().string() + ")");
    print_demo_sign_in_place(state.data_dir());
    if (const ModelPlanner* planner = state.context().model_planner)
        write_log_line("the analyst may ask " + planner->settings().model + " at " + planner->settings().host() + " to plan questions it cannot read");
    server.run();
    // A stop that did not come from a signal leaves the waiter blocked: wake it.
    pthread_kill(signal_waiter.native_handle(), SIGTERM);
    // The waiter uses the server by reference, so it must finish before the server is destroyed;
    // destroying a thread that was not joined would also terminate the process.
    signal_waiter.join();
    write_log_line("halvex-service stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse_options(argc, argv);
    if (!options) return fail(options.error().message + "\n" + usage_text());
    // Help is answered before the profile is read, so it works even when the profile or the data
    // folder cannot be opened.
    if (options->show_help) {
        std::cout << usage_text();
        return 0;
    }
    auto profile = read_deploy_profile(options->deploy_file);
    if (!profile) return fail(profile.error().message);
    auto state = ServiceState::open(options->data_dir, *profile, options->open_sign_ups);
    if (!state) return fail(state.error().message);
    return options->seed_demo ? seed(**state) : serve(*options, *profile, **state);
}
