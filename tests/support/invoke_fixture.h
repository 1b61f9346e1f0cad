#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "lib.h"
#include "shell/browsers.h"
#include "shell/headless/harness.h"
#include "shell/linux/host.h"
#include "support/no_browsers.h"

namespace zemlo::test {

// Records what would have been started instead of starting it.
class RecordingLauncher final : public shell::Launcher {
public:
    std::vector<std::vector<std::string>> started;
    std::optional<std::string> failure;

    Result<void> spawn(const std::vector<std::string>& argv) override {
        if (failure) return make_error(*failure);
        started.push_back(argv);
        return ok();
    }
};

// Stands in for the desktop's file manager: shows items only when `running`, and records them.
class RecordingFileManager final : public shell::FileManager {
public:
    bool running = false;
    std::vector<std::string> shown;

    bool show_item(const std::string& path) override {
        if (running) shown.push_back(path);
        return running;
    }
};

// A headless shell with the window `main` and the program's own wiring: its plug-ins, access
// lists and dispatcher, composed by the host as the program composes them. What would reach the
// system is put in `deps` (a recording launcher, no file manager running, no browsers, no
// configuration folder, no restart); a test changes `deps` and calls rewire() before its first
// call.
class InvokeFixture : public ::testing::Test {
protected:
    InvokeFixture() {
        deps.launcher = launcher;
        deps.file_manager = file_manager;
        deps.browsers = &no_browsers;
        deps.config_folder = "";
        deps.restart = shell::RestartFn();
    }

    std::shared_ptr<shell::headless::HeadlessApp> app = shell::headless::HeadlessApp::create();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<RecordingFileManager> file_manager = std::make_shared<RecordingFileManager>();
    NoBrowsers no_browsers;
    shell::HostDeps deps;

    // The host over `deps`, composed at its first use.
    shell::ShellHost& host() {
        if (!host_) {
            host_ = std::make_unique<shell::ShellHost>(program_spec({"zemlo"}));
            host_->compose(app, {}, deps);
        }
        return *host_;
    }
    // The next call composes the services again, over the `deps` of then.
    void rewire() { host_.reset(); }

    shell::headless::InvokeOutcome invoke(const std::string& command,
                                          const std::string& args_json = "{}") {
        auto args = json::parse_strict(args_json);
        EXPECT_TRUE(args.ok()) << args_json;
        return shell::headless::invoke_and_wait(
            app, host(), command,
            InvokePayload(args.ok() ? args.take() : nlohmann::json::object()));
    }

    shell::headless::InvokeOutcome invoke_bytes(const std::string& command) {
        return shell::headless::invoke_and_wait(app, host(), command,
                                                InvokePayload(std::vector<std::uint8_t>{1, 2, 3}));
    }

private:
    std::unique_ptr<shell::ShellHost> host_;
};

}  // namespace zemlo::test
