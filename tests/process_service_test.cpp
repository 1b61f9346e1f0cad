/*
 * Sends the exit and restart commands through the invoke fixture and checks the replies, the exit
 * code of the event loop and the arguments passed to exec. Outcomes that end or replace the
 * process are run in death tests, where a child process takes the consequences and the parent
 * checks its status. The restart guard test uses a real lock file and a real exec to follow the
 * single-instance lock from one image to the next.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "shell/linux/process_service.h"
#include "shell/linux/single_instance.h"
#include "support/invoke_fixture.h"
#include "support/scoped_env.h"

namespace zemlo::shell {
namespace {

class ProcessServiceTest : public test::InvokeFixture {
protected:
    // Called by each test of this fixture before its first invoke. Passing nullptr means there is
    // no way to restart, which the restart command reports as an error.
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
    // The condition never becomes true, so it can't be what ends the run; that is left to the exit
    // request.
    app->run_until([] { return false; });
    EXPECT_EQ(app->exit_code(), 3);
}

TEST_F(ProcessServiceTest, ExitWithoutACodeEndsWithZeroAndABadCodeIsRefused) {
    use(nullptr);
    const auto bad = invoke("plugin:process|exit", R"({"code":"3"})");
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.payload.starts_with("invalid args `code` for command `exit`")) << bad.payload;
    // The bad argument must be refused before the application is asked to do anything.
    EXPECT_EQ(app->operations(), std::vector<std::string>{});

    EXPECT_TRUE(invoke("plugin:process|exit").ok);
    app->run_until([] { return false; });
    EXPECT_EQ(app->exit_code(), 0);
}

TEST_F(ProcessServiceTest, ExitEndsTheProcessWhenTheLoopCannotBeAsked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    use(nullptr);
    // With the loop refusing the request, the command has to end the process itself, still with
    // the code asked for.
    app->faults().fail("request_exit", "event loop closed");
    EXPECT_EXIT((void)invoke("plugin:process|exit", R"({"code":4})"), ::testing::ExitedWithCode(4),
                "");
}

TEST_F(ProcessServiceTest, RestartStartsTheSameCommandLine) {
    std::string exec_path;
    std::vector<std::string> exec_argv;
    use(make_exec_restart("/opt/zemlo/zemlo", {"zemlo", "--flag"},
                          [&](const std::string& path, const std::vector<std::string>& argv) {
                              exec_path = path;
                              exec_argv = argv;
                              errno = ENOENT;
                              return -1;
                          }));
    const auto out = invoke("plugin:process|restart");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "restart failed: No such file or directory");
    EXPECT_EQ(exec_path, "/opt/zemlo/zemlo");
    EXPECT_EQ(exec_argv, (std::vector<std::string>{"zemlo", "--flag"}));
}

TEST_F(ProcessServiceTest, RestartWithoutABackendIsRefused) {
    use(nullptr);
    const auto out = invoke("plugin:process|restart");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "restart is not available");
}

// In a copy of its own (a death test): a restart whose exec fails keeps the single-instance guard;
// one that execs hands the lock to the new image, which here checks it can take it.
TEST(RestartGuard, KeptWhenExecFailsAndPassedToTheNewImage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The copy runs this body again from the start: it takes the folder name from the
    // environment, so that the folder it makes is the one removed below.
    const char* given = std::getenv("ZEMLO_TEST_RESTART_DIR");
    const std::string folder =
        given != nullptr
            ? std::string(given)
            : (std::filesystem::temp_directory_path() / fmt::format("zemlo-restart-{}", ::getpid()))
                  .string();
    test::ScopedEnv env{{"ZEMLO_TEST_RESTART_DIR", folder}};
    const std::string lock = folder + "/com.kavrin.zemlo-tarvo.restart.lock";
    // The codes tell the failures apart: 2 the guard was not obtained, 3 a failed exec was
    // reported as success, 4 the lock was lost after it, 5 the second exec returned. Zero can only
    // come from the flock command, which gives up at once if the lock is still held; sh passes it
    // the path as $0, the first argument after the script.
    EXPECT_EXIT(
        {
            SingleInstanceOptions options;
            options.runtime_dir = folder;
            auto guard =
                SingleInstance::acquire("com.kavrin.zemlo-tarvo.restart", {}, nullptr, options);
            if (!guard.ok() || guard.value().role != InstanceRole::Owner) ::_exit(2);
            if (make_exec_restart("/nonexistent/zemlo", {"zemlo"})().ok()) ::_exit(3);
            const int probe = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            if (::flock(probe, LOCK_EX | LOCK_NB) == 0) ::_exit(4);
            ::close(probe);
            (void)make_exec_restart("/bin/sh", {"sh", "-c", "exec flock -n \"$0\" true", lock})();
            ::_exit(5);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(folder);
}

TEST(RunningExecutable, NamesThisTestProgram) {
    // Tied to the name of the test binary, so renaming that target breaks this test.
    const std::string exe = running_executable();
    EXPECT_TRUE(exe.starts_with('/'));
    EXPECT_TRUE(exe.ends_with("/zemlo_tests")) << exe;
}

}  // namespace
}  // namespace zemlo::shell
