/*
 * Checks that one running copy of the program owns a guard and that later copies hand their
 * arguments and working folder over to it. SingleInstance::acquire decides the role from a lock
 * file and a socket in a private folder: owner, handed over, independent or none running. The
 * owner answers on its socket while the test thread is inside a later acquire, so the deliveries
 * are collected under a mutex. A guard has to stay alive for as long as later copies should find
 * it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/private_file.h"
#include "shell/linux/single_instance.h"
#include "support/scoped_env.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test its own folder and identifier, so tests running at the same time never meet on
// one lock or socket. The handler from recorder() uses the fixture's members, so guards are kept
// as locals of the test body, which end before the fixture does.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test processes and the counter separates tests within one
        // process.
        const int n = counter++;
        base = fs::temp_directory_path() / fmt::format("zemlo-si-{}-{}", ::getpid(), n);
        fs::create_directories(base);
        options.runtime_dir = (base / "run").string();  // created by the guard
        // Short limits keep the tests quick where a peer stays silent or no owner answers.
        options.io_timeout = 300ms;
        options.connect_wait = 60ms;
        identifier = fmt::format("com.kavrin.zemlo-tarvo.test{}", n);
    }
    void TearDown() override { fs::remove_all(base); }

    // The owner's hand-over handler: records each delivery.
    HandOverHandler recorder() {
        return [this](HandOver h) {
            // Runs outside the test thread, which is blocked in acquire or in a read at that time.
            std::lock_guard lock(mu);
            received.push_back(std::move(h));
            cv.notify_all();
        };
    }

    std::size_t received_count() {
        std::lock_guard lock(mu);
        return received.size();
    }

    // The lock and the socket share the identifier as their base name and differ only in the
    // suffix.
    std::string path(const char* suffix) const {
        return options.runtime_dir + "/" + identifier + suffix;
    }

    // A raw client of the owner's socket: sends `data`, then gives what came back before the close.
    std::string raw_exchange(const std::string& data, bool close_write = true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path(".sock").c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        std::size_t sent = 0;
        // A stream socket may take fewer bytes than offered, so the rest is sent until nothing is
        // left.
        while (sent < data.size()) {
            // Without MSG_NOSIGNAL, writing to a connection that the owner has closed would raise
            // SIGPIPE and end the whole test program.
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;  // the owner may drop us half-way
            sent += static_cast<std::size_t>(n);
        }
        // Closes only the sending half: the owner sees the end of the message, and the receipt can
        // still come back. Leaving it open plays a peer that never finishes.
        if (close_write) ::shutdown(fd, SHUT_WR);
        std::string reply;
        char buffer[64];
        ssize_t n;
        // Ends when the owner closes the connection or on an error, so a dropped peer gives an
        // empty text.
        while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return reply;
    }

    fs::path base;
    SingleInstanceOptions options;
    std::string identifier;
    std::mutex mu;
    std::condition_variable cv;
    std::vector<HandOver> received;
};

TEST_F(SingleInstanceTest, ALaterCopyHandsOverOnceAndTheFolderIsPrivate) {
    auto owner = SingleInstance::acquire(identifier, {{"zemlo"}, "/"}, recorder(), options);
    ASSERT_TRUE(owner.ok()) << owner.error();
    ASSERT_EQ(owner.value().role, InstanceRole::Owner);

    struct stat st {};
    // lstat does not follow links, so the folder itself has to be a real one.
    ASSERT_EQ(::lstat(options.runtime_dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Spaces, an empty argument and text outside ASCII must arrive unchanged and as separate
    // arguments.
    const HandOver mine{{"/usr/bin/zemlo", "--flag", "名字 with spaces", ""}, "/home/u/文档"};
    auto second = SingleInstance::acquire(identifier, mine, recorder(), options);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(second.value().role, InstanceRole::HandedOver);
    // Only an owner holds a guard; the later copy has nothing to release.
    EXPECT_EQ(second.value().guard, nullptr);

    // Delivered before the receipt reached the later copy: no wait.
    std::lock_guard lock(mu);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].args, mine.args);
    EXPECT_EQ(received[0].cwd, mine.cwd);
}

TEST_F(SingleInstanceTest, ReleaseLetsTheNextCopyOwnTheGuard) {
    auto owner = SingleInstance::acquire(identifier, {}, recorder(), options);
    ASSERT_TRUE(owner.ok());
    // Gives up the lock and removes the socket file while the result object still exists, so the
    // next acquire does not depend on destruction.
    owner.value().guard->release();
    EXPECT_FALSE(fs::exists(path(".sock")));

    auto next = SingleInstance::acquire(identifier, {}, recorder(), options);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(next.value().role, InstanceRole::Owner);
    // A copy that finds an owner never receives anything, so it can go without a handler.
    auto later = SingleInstance::acquire(identifier, {{"zemlo", "b"}, "/"}, nullptr, options);
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.value().role, InstanceRole::HandedOver);
    EXPECT_EQ(received_count(), 1u);
}

TEST_F(SingleInstanceTest, AStaleSocketFileIsReplacedByTheNewOwner) {
    // The folder is made with the guard's own helper, so that acquire accepts it as private.
    ASSERT_TRUE(files::make_private_folder(options.runtime_dir).ok());
    {
        // A socket file whose listener is gone, as a crashed copy leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path(".sock").c_str());
        // Binding creates the file, and closing the descriptor does not remove it, so a path is
        // left that refuses connections.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(path(".sock")));

    // The lock is free although the socket file exists. The lock decides who owns the guard, and
    // the leftover file must not block the new owner's bind.
    auto owner = SingleInstance::acquire(identifier, {}, recorder(), options);
    ASSERT_TRUE(owner.ok()) << owner.error();
    EXPECT_EQ(owner.value().role, InstanceRole::Owner);
    // The role alone would not show that the new socket works, so a real hand-over goes through
    // it.
    auto second = SingleInstance::acquire(identifier, {{"zemlo"}, "/tmp"}, nullptr, options);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().role, InstanceRole::HandedOver);
    EXPECT_EQ(received_count(), 1u);
}

TEST_F(SingleInstanceTest, AHeldLockWithoutAnOwnerSocketLeavesAnIndependentCopy) {
    ASSERT_TRUE(files::make_private_folder(options.runtime_dir).ok());
    const int held = ::open(path(".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock belongs to the open file and not to the process, so this descriptor shuts out the one
    // that acquire opens, just as another process would.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    auto copy = SingleInstance::acquire(identifier, {{"zemlo"}, "/"}, recorder(), options);
    ASSERT_TRUE(copy.ok()) << copy.error();
    // The lock is taken but nobody answers within connect_wait. The launch still succeeds and runs
    // without a guard.
    EXPECT_EQ(copy.value().role, InstanceRole::Independent);
    EXPECT_EQ(copy.value().guard, nullptr);
    EXPECT_FALSE(fs::exists(path(".sock")));  // only the lock holder may touch it
    ::close(held);
}

// A launch with only a message for the running copy delivers it when there is one, and otherwise
// ends holding nothing, so the next launch still becomes the owner.
TEST_F(SingleInstanceTest, AMessageOnlyLaunchNeverTakesTheGuard) {
    SingleInstanceOptions leave = options;
    leave.without_owner = WithoutOwner::LeaveIt;
    const HandOver quit{{"zemlo", "--quit"}, "/"};

    // With LeaveIt and no owner, the message goes nowhere and the role says so. This is a success,
    // not an error.
    auto alone = SingleInstance::acquire(identifier, quit, recorder(), leave);
    ASSERT_TRUE(alone.ok()) << alone.error();
    EXPECT_EQ(alone.value().role, InstanceRole::NoneRunning);
    EXPECT_EQ(alone.value().guard, nullptr);
    EXPECT_FALSE(fs::exists(path(".sock")));

    // Becomes the owner only if the launch above kept neither the lock nor the socket.
    auto owner = SingleInstance::acquire(identifier, {}, recorder(), options);
    ASSERT_TRUE(owner.ok()) << owner.error();
    ASSERT_EQ(owner.value().role, InstanceRole::Owner);
    auto asked = SingleInstance::acquire(identifier, quit, nullptr, leave);
    ASSERT_TRUE(asked.ok()) << asked.error();
    EXPECT_EQ(asked.value().role, InstanceRole::HandedOver);
    std::lock_guard lock(mu);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].args, quit.args);
}

TEST_F(SingleInstanceTest, BadPeersAreDroppedAndTheOwnerKeepsServing) {
    // The silent peer holds its connection open until this limit, so it sets how long that case
    // takes.
    options.io_timeout = 200ms;
    auto owner = SingleInstance::acquire(identifier, {}, recorder(), options);
    ASSERT_TRUE(owner.ok());

    struct Case {
        std::string name, data;
        bool close_write = true;
    };
    // Each of these must be closed without a receipt and without reaching the handler. The large
    // one has kHandOverLimit letters in a single argument, so the JSON around them takes it over
    // the limit. A repeated member is refused as a whole; neither of the two values is picked.
    const std::vector<Case> cases = {
        {"garbage", "not json at all"},
        {"empty", ""},
        {"wrong shape", R"({"cwd":1,"args":"zemlo"})"},
        {"argument not text", R"({"cwd":"/","args":["zemlo",2]})"},
        {"duplicate member", R"({"cwd":"/","cwd":"/x","args":[]})"},
        {"too large", R"({"cwd":"/","args":[")" + std::string(kHandOverLimit, 'a') + R"("]})"},
        {"silent", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(raw_exchange(c.data, c.close_write), "") << c.name;
    EXPECT_EQ(received_count(), 0u);

    // The receipt for an accepted message is the single character 1. Getting it after the bad
    // peers shows that the owner still serves.
    EXPECT_EQ(raw_exchange(R"({"cwd":"/w","args":["zemlo"]})"), "1");
    auto second = SingleInstance::acquire(identifier, {{"zemlo", "x"}, "/"}, nullptr, options);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().role, InstanceRole::HandedOver);
    std::lock_guard lock(mu);
    // Two deliveries in total: the raw message and the later copy. None of the bad ones was
    // counted late.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].cwd, "/w");
    EXPECT_EQ(received[1].args, (std::vector<std::string>{"zemlo", "x"}));
}

TEST_F(SingleInstanceTest, OnlyPlainIdentifiersNameTheGuardFiles) {
    // The identifier becomes part of file names, so anything that could leave the folder, hide the
    // file or be empty is refused before a role is given.
    for (const std::string bad : {"", "../escape", "a/b", ".hidden", "with space"}) {
        auto r = SingleInstance::acquire(bad, {}, nullptr, options);
        EXPECT_FALSE(r.ok()) << bad;
    }
}

// Without a runtime folder of the user's own, the guard's files go to the user's data folder: a
// folder in /tmp could be taken first by another user.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheDataFolderHoldsTheGuard) {
    test::ScopedEnv env{{"XDG_RUNTIME_DIR", std::nullopt},
                        {"XDG_DATA_HOME", (base / "data").string()}};
    // The identifier is part of this path, so different programs do not share one folder in the
    // user's data.
    const fs::path expected = base / "data" / identifier / "run";
    auto folder = default_runtime_folder(identifier);
    ASSERT_TRUE(folder.ok()) << folder.error();
    EXPECT_EQ(folder.value(), expected.string());
    struct stat st {};
    ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An empty runtime_dir makes acquire choose the folder by itself, which the socket path below
    // confirms.
    options.runtime_dir.clear();
    auto owner = SingleInstance::acquire(identifier, {}, recorder(), options);
    ASSERT_TRUE(owner.ok()) << owner.error();
    EXPECT_EQ(owner.value().role, InstanceRole::Owner);
    EXPECT_EQ(owner.value().guard->socket_path(), (expected / (identifier + ".sock")).string());

    // A runtime folder that others may enter is passed over too.
    const fs::path open_runtime = base / "open-run";
    fs::create_directories(open_runtime);
    // Mode 0777 would let others place files there, so the data folder is chosen again although
    // the variable is set.
    fs::permissions(open_runtime, fs::perms::all);
    env.set("XDG_RUNTIME_DIR", open_runtime.string());
    EXPECT_EQ(default_runtime_folder(identifier).value(), expected.string());

    // A folder there that is a link is not used.
    owner.value().guard->release();
    // The owner was released first, so its files are no longer in use when the folder is replaced
    // by a link.
    fs::remove_all(expected);
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", expected);
    EXPECT_FALSE(default_runtime_folder(identifier).ok());
    EXPECT_FALSE(SingleInstance::acquire(identifier, {}, recorder(), options).ok());
    // Both refusals must come before anything is written through the link.
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
}

}  // namespace
}  // namespace zemlo::shell
