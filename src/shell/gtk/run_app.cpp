/*
 * Runs the program from launch to exit code: the hand-over check, the settings that must precede
 * GTK, the application's creation, then the main loop. Start-up errors end in an abort.
 */
#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>

#include "core/log.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/locale.h"
#include "shell/linux/host.h"

namespace zemlo::shell::gtk {
namespace {

[[noreturn]] void fail(const char* what, const std::string& error) {
    logf("{}: {}", what, error);
    std::abort();
}

}  // namespace

int run_app(ShellSpec spec) {
    auto host = std::make_shared<ShellHost>(std::move(spec));
    // The guard acts before any window, service or loop of this copy exists.
    if (host->hand_over_to_running_copy()) return 0;

    // Set before gtk_init_check, which opens the display and so fixes the backend.
    compat::force_x11_backend();
    compat::prefer_cpu_painting_without_gpu();
    choose_locale();
    if (!gtk_init_check(nullptr, nullptr)) fail("failed to run app", "cannot open the display");
    auto created = GtkApp::create(host);
    if (!created.ok()) fail("failed to run app", created.error());
    std::shared_ptr<GtkApp> app = created.take();

    // Queued beforehand because gtk_main blocks until the loop quits; the lambda's own reference
    // keeps the application alive until the task has run.
    auto queued = app->post([app] {
        if (auto started = app->start(); !started.ok())
            fail("failed to setup app", started.error());
    });
    if (!queued.ok()) fail("failed to run app", queued.error());
    gtk_main();
    app->loop_ended();
    return app->exit_code();
}

}  // namespace zemlo::shell::gtk
