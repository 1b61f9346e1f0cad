#include <cerrno>

#include <gtest/gtest.h>

#include "shell/linux/process_service.h"
#include "support/invoke_fixture.h"

namespace zemlo::shell {
namespace {

class ProcessServiceTest : public test::InvokeFixture {
protected:
    void use(RestartFn restart) {
        deps.restart = std::move(restart);
        rewire();
    }
};

TEST_F(ProcessServiceTest, ExitEndsTheEventLoopWithTheCodeAsked) {
    use(nullptr);
    const auto out = invoke("plugin:process|exit", R"({"code":3})");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.payload, "null");
    app->run_until([] { return false; });
    EXPECT_EQ(app->exit_code(), 3);
}

TEST_F(ProcessServiceTest, ExitWithoutACodeEndsWithZeroAndABadCodeIsRefused) {
    use(nullptr);
    const auto bad = invoke("plugin:process|exit", R"({"code":"3"})");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.payload.starts_with("invalid args `code` for command `exit`")) << bad.payload;
    EXPECT_EQ(app->operations(), std::vector<std::string>{});

    EXPECT_TRUE(invoke("plugin:process|exit").ok);
    app->run_until([] { return false; });
    EXPECT_EQ(app->exit_code(), 0);
}

TEST_F(ProcessServiceTest, ExitEndsTheProcessWhenTheLoopCannotBeAsked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    use(nullptr);
    app->faults().fail("request_exit", "event loop closed");
    EXPECT_EXIT((void)invoke("plugin:process|exit", R"({"code":4})"), ::testing::ExitedWithCode(4),
                "");
}

TEST_F(ProcessServiceTest, RestartReleasesFirstThenStartsTheSameCommandLine) {
    std::vector<std::string> steps;
    std::string exec_path;
    std::vector<std::string> exec_argv;
    use(make_exec_restart(
        "/opt/zemlo/zemlo", {"zemlo", "--flag"}, [&] { steps.push_back("release"); },
        [&](const std::string& path, const std::vector<std::string>& argv) {
            steps.push_back("exec");
            exec_path = path;
            exec_argv = argv;
            errno = ENOENT;
            return -1;
        }));
    const auto out = invoke("plugin:process|restart");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "restart failed: No such file or directory");
    EXPECT_EQ(steps, (std::vector<std::string>{"release", "exec"}));
    EXPECT_EQ(exec_path, "/opt/zemlo/zemlo");
    EXPECT_EQ(exec_argv, (std::vector<std::string>{"zemlo", "--flag"}));
}

TEST_F(ProcessServiceTest, RestartWithoutABackendIsRefused) {
    use(nullptr);
    const auto out = invoke("plugin:process|restart");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "restart is not available");
}

TEST(RunningExecutable, NamesThisTestProgram) {
    const std::string exe = running_executable();
    EXPECT_TRUE(exe.starts_with('/'));
    EXPECT_TRUE(exe.ends_with("/zemlo_tests")) << exe;
}

}  // namespace
}  // namespace zemlo::shell
