#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config/capability.h"
#include "core/json.h"
#include "lib.h"
#include "shell/headless/harness.h"

namespace zemlo::test {

// A headless shell with the window `main`, the program's access lists and its dispatcher.
class InvokeFixture : public ::testing::Test {
protected:
    std::shared_ptr<shell::headless::HeadlessApp> app = shell::headless::HeadlessApp::create();
    config::AccessAuthority acl = config::build_access_authority();
    shell::ServiceRegistry services;

    shell::headless::InvokeOutcome invoke(const std::string& command,
                                          const std::string& args_json = "{}") {
        auto args = json::parse_strict(args_json);
        EXPECT_TRUE(args.ok()) << args_json;
        return shell::headless::invoke_and_wait(
            app, acl, services, &invoke_handler, command,
            InvokePayload(args.ok() ? args.take() : nlohmann::json::object()));
    }

    shell::headless::InvokeOutcome invoke_bytes(const std::string& command) {
        return shell::headless::invoke_and_wait(app, acl, services, &invoke_handler, command,
                                                InvokePayload(std::vector<std::uint8_t>{1, 2, 3}));
    }
};

}  // namespace zemlo::test
