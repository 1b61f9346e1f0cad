#include "shell/headless/headless_runner.h"

#include "shell/headless/headless.h"

namespace zemlo::shell::headless {

int run_app(ShellSpec spec) {
    auto app = HeadlessApp::create();
    if (spec.setup) spec.setup(app);
    return app->run();
}

}  // namespace zemlo::shell::headless
