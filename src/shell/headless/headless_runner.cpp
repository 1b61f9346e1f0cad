/*
 * Lets an already running copy take over and returns 0; otherwise composes the host before
 * starting it, then loops.
 */
#include "shell/headless/headless_runner.h"

#include "shell/headless/headless.h"
#include "shell/linux/host.h"

namespace zemlo::shell::headless {

int run_app(ShellSpec spec) {
    ShellHost host(std::move(spec));
    if (host.hand_over_to_running_copy()) return 0;
    auto app = HeadlessApp::create();
    host.compose(app);
    host.start(app);
    return app->run();
}

}  // namespace zemlo::shell::headless
