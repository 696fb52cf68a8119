/*
 * Runs start-up in a fixed order: file privacy and the logger, then the application context, then
 * GTK, the web context and the window. Bad test switches, a failed context build or a missing
 * display end the process through fatal(). The notifier is shared between the dependencies and
 * this routine, so a notification click can reach the window. Control then stays in the GTK loop
 * until the window is destroyed.
 */
#include "host_application.h"

#include "core/app_config.h"
#include "core/app_context.h"
#include "core/host_log.h"
#include "core/startup_messages.h"
#include "desktop_notifier.h"
#include "gio_url_opener.h"
#include "main_window.h"
#include "private_files.h"
#include "web_context_factory.h"

#ifdef HALVEX_AUTOMATION
#include "automation_session.h"
#include "recording_url_opener.h"
#include "test_launch_options.h"
#endif

#include <gtk/gtk.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace halvex::platform {
namespace {

[[noreturn]] void fatal(const std::string& message) {
    std::cerr << message << std::endl;
    std::exit(1);
}

}  // namespace

int run_host([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    // Comes first because the umask applies only to files created afterwards and is inherited only
    // by processes started afterwards.
    make_host_files_private({app_config::data_dir(), app_config::cache_dir()});
    install_logger(open_default_logger());
    auto notifier = std::make_shared<DesktopNotifier>();
    HostDependencies dependencies = default_dependencies(notifier, std::make_shared<GioUrlOpener>());
    MainWindowOptions window_options;
#ifdef HALVEX_AUTOMATION
    const TestLaunchOptions launch = parse_test_launch_options(argc, argv);
    if (!launch.errors.empty()) fatal(startup_messages::kRunFailedPrefix.data() + launch.errors.front());
    for (const auto& entry : launch.extra_scope) dependencies.scope.add_entry(entry);
    if (!launch.opened_urls_file.empty()) {
        // Replaces the GIO opener while `dependencies` is still ours; build_app_context takes it
        // over by move.
        dependencies.opener = std::make_shared<RecordingUrlOpener>(launch.opened_urls_file);
    }
    window_options.controlled_by_automation = launch.automation;
    window_options.accelerated_compositing = launch.accelerated_compositing;
#endif

    AppContextResult built = build_app_context(std::move(dependencies));
    if (!built.context) fatal(built.error);

    // GTK is given no arguments: the host reads none of its own.
    if (!gtk_init_check(nullptr, nullptr)) {
        fatal(std::string(startup_messages::kRunFailedPrefix) + "cannot open the display");
    }
    WebKitWebContext* web_context = create_web_context();
    MainWindow window(web_context, *built.context->bridge, window_options);
#ifdef HALVEX_AUTOMATION
    if (launch.automation) enable_automation(web_context, window.web_view());
#endif
    // Destroying the window is what makes gtk_main() return.
    g_signal_connect(window.window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    notifier->on_click([&window](const NotificationClick& click) { window.focus_on_route(click.route, click.activation_token); });
    window.show_and_load_start_page();
    gtk_main();
    // The click callback refers to the local `window`, which is destroyed before `notifier` on
    // return, so it is dropped as soon as the loop ends.
    notifier->on_click(nullptr);
    g_object_unref(web_context);
    return 0;
}

}  // namespace halvex::platform
