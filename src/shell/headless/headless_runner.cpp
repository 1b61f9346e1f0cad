#include "shell/headless/headless_runner.h"

#include <mutex>

#include "shell/headless/headless.h"
#include "shell/linux/host.h"

namespace zemlo::shell::headless {

int run_app(ShellSpec spec) {
    // Declared before the host, whose guard may still ask for the application while it goes.
    std::mutex ready_mu;
    std::shared_ptr<HeadlessApp> ready;
    ShellHost host(std::move(spec));
    if (host.hand_over_to_running_copy([&]() -> AppHandle {
            std::lock_guard lk(ready_mu);
            return ready;
        }))
        return 0;
    auto app = HeadlessApp::create();
    {
        std::lock_guard lk(ready_mu);
        ready = app;
    }
    host.compose(app);
    host.start(app);
    return app->run();
}

}  // namespace zemlo::shell::headless
