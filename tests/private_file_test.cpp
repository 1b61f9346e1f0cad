/*
 * Runs the private-file functions on real files in a temporary folder and compares their results,
 * and what is left on disk, with tables of expected outcomes. The largest test rebuilds each state
 * before reading, again before writing and again before removing, so that one operation's effects
 * don't reach the next. Refusals over ownership are provoked by keeping an AsAnotherUser alive
 * around the calls. The messages are compared in full, so rewording one in the tested code means
 * changing it here too.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/private_file.h"
#include "support/private_files.h"
#include "support/scoped_env.h"

namespace zemlo::files {
namespace {

namespace fs = std::filesystem;

using test::AsAnotherUser;
using test::mode_of;
using test::read_file;
using test::write_file;

class PrivateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static because each test gets a new fixture object. The process id keeps two runs apart
        // and the counter two tests of one run, as in "zemlo-files-4242-0" and then
        // "zemlo-files-4242-1".
        static int n = 0;
        root = fs::temp_directory_path() / fmt::format("zemlo-files-{}-{}", ::getpid(), n++);
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

// Whatever stands at a private file's path, or in place of its folder, no operation blocks, reads
// more than the limit, follows a link or touches anything outside the folder.
TEST_F(PrivateFileTest, EveryOperationOverEveryStateOfThePath) {
    constexpr std::size_t kLimit = 64 * 1024;
    struct Case {
        std::string name;
        // Makes the state; `dir` is the folder, `file` the file in it, `outside` a folder next
        // to it holding "outside/kept" that nothing may change.
        std::function<void(const fs::path& dir, const fs::path& outside)> make;
        bool pretend_foreign = false;
        std::string read;  // "=text", "none", or the error after the path
        // Depends on kind and owner, not on size: the 1 GB file is expected to count as private
        // although reading it is refused.
        bool is_private = false;
        std::string write;   // "ok", or the error after the path
        std::string remove;  // "true", "false", or the error after the path
        std::string lock;    // "ok", or the error after the path
    };
    // Makes dir/f lead through the link to a real file, so an operation that followed the link
    // would find something to read, replace or delete instead of reporting the link.
    const auto folder_link = [](const fs::path& dir, const fs::path& outside) {
        write_file(outside / "f", "outside");
        fs::create_directory_symlink(outside, dir);
    };
    // Each row follows the order of the members above. Reading and locking refuse a FIFO or a link
    // at the path, while writing and removing succeed on both, because they replace or delete the
    // entry itself. A folder at the path is refused by all four operations.
    const std::vector<Case> cases = {
        {"a file of ours", [](auto& d, auto&) { write_file(d / "f", "mine"); }, false, "=mine",
         true, "ok", "true", "ok"},
        {"nothing", [](auto&, auto&) {}, false, "none", false, "ok", "false", "ok"},
        {"a FIFO", [](auto& d, auto&) { ASSERT_EQ(::mkfifo((d / "f").c_str(), 0600), 0); }, false,
         "f 不是普通文件", false, "ok", "true", "f 不是普通文件"},
        {"a folder", [](auto& d, auto&) { fs::create_directories(d / "f" / "x"); }, false,
         "f 是文件夹，不是普通文件", false, "f 是文件夹，不是普通文件", "f 是文件夹，不是普通文件",
         "f 是文件夹，不是普通文件"},
        {"a link to a file elsewhere",
         [](auto& d, auto& o) {
             write_file(o / "f", "outside");
             fs::create_symlink(o / "f", d / "f");
         },
         false, "f 是符号链接", false, "ok", "true", "f 是符号链接"},
        {"a sparse file of 1 GB",
         [](auto& d, auto&) {
             const int fd = ::open((d / "f").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
             // Sets the size to 1 << 30 = 1073741824 bytes without writing any data. The expected
             // message names this number and kLimit (64 * 1024 = 65536), so the three have to
             // change together.
             ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
             ::close(fd);
         },
         false, "f 过大（1073741824 字节，上限 65536 字节）", true, "ok", "true", "ok"},
        {"no folder", [](auto& d, auto&) { fs::remove(d); }, false, "none", false,
         "No such file or directory (os error 2)", "false",
         "No such file or directory (os error 2)"},
        {"a folder that is a link",
         [&](auto& d, auto& o) {
             // fresh() has already made the folder, and a link can't be created over an existing
             // name.
             fs::remove(d);
             folder_link(d, o);
         },
         false, "文件夹 dir 是符号链接", false, "文件夹 dir 是符号链接", "文件夹 dir 是符号链接",
         "文件夹 dir 是符号链接"},
        {"a file in place of the folder",
         [](auto& d, auto&) {
             fs::remove(d);
             write_file(d, "plain");
         },
         false, "dir 不是文件夹", false, "dir 不是文件夹", "dir 不是文件夹", "dir 不是文件夹"},
        {"another user's folder", [](auto& d, auto&) { write_file(d / "f", "theirs"); }, true,
         "文件夹 dir 属于其他用户", false, "文件夹 dir 属于其他用户", "文件夹 dir 属于其他用户",
         "文件夹 dir 属于其他用户"},
    };
    // The expected texts name paths below the root; "dir" and "f" stand for them.
    const auto expand = [&](const std::string& text) {
        std::string out = text;
        const std::string dir = (root / "dir").string();
        if (out.starts_with("f ")) return dir + "/f" + out.substr(1);
        if (out.starts_with("dir ")) return dir + out.substr(3);
        // The offset counts bytes, not characters: "文件夹" is 3 characters of 3 bytes each in UTF-8,
        // so with the space and "dir" the prefix is 9 + 1 + 3 = 13 bytes, and substr(13) starts at
        // the space after "dir".
        if (out.starts_with("文件夹 dir ")) return "文件夹 " + dir + out.substr(13);
        return out;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = root / "dir";
        const fs::path file = dir / "f";
        const fs::path outside = root / "outside";
        const auto fresh = [&] {
            fs::remove_all(dir);
            fs::remove_all(outside);
            fs::create_directories(dir);
            fs::create_directories(outside);
            write_file(outside / "kept", "kept");
            c.make(dir, outside);
        };
        const auto outside_unchanged = [&] {
            EXPECT_EQ(read_file(outside / "kept"), "kept");
            // Only cases that lead outside put "f" here, with the text "outside". A write that
            // went through either kind of link would leave "new" in it.
            if (fs::exists(outside / "f")) {
                EXPECT_EQ(read_file(outside / "f"), "outside");
            }
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(outside)) ++entries;
            EXPECT_LE(entries, 2u);
        };
        // Declared outside the lambda so that the pretence lasts until reset(). It starts after
        // fresh(), which sets up the state as ourselves, and ends before the test looks at the
        // disk.
        std::optional<AsAnotherUser> foreign;
        const auto as_case_user = [&] {
            if (c.pretend_foreign) foreign.emplace();
        };

        fresh();
        as_case_user();
        // Opening a FIFO for reading normally waits for a writer, and there is none here. The
        // bound also covers the 1 GB file, which must be refused without being read through.
        const auto started = std::chrono::steady_clock::now();
        auto read = read_private(file, kLimit);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        if (c.read.starts_with("=")) {
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(read.value(), c.read.substr(1));
        } else if (c.read == "none") {
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_FALSE(read.value().has_value());
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error(), expand(c.read));
        }
        // Has to come before open_lock_file, which creates a missing file: the "nothing" case
        // would otherwise find a private file where it expects none.
        EXPECT_EQ(is_private_file(file), c.is_private);
        auto lock = open_lock_file(file);
        if (c.lock == "ok")
            EXPECT_TRUE(lock.ok()) << lock.error();
        else
            EXPECT_EQ(lock.ok() ? "" : lock.error(), expand(c.lock));
        foreign.reset();
        outside_unchanged();

        fresh();
        as_case_user();
        auto written = write_private(file, "new");
        foreign.reset();
        if (c.write == "ok") {
            ASSERT_TRUE(written.ok()) << written.error().text;
            EXPECT_EQ(read_file(file), "new");
            // Reading through a followed link would also give "new", so this check is what tells
            // replacing the link from writing through it.
            EXPECT_FALSE(fs::is_symlink(file));
            EXPECT_EQ(mode_of(file), 0600u);
        } else {
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error().text, expand(c.write));
        }
        outside_unchanged();

        fresh();
        as_case_user();
        auto removed = remove_private(file);
        foreign.reset();
        if (c.remove == "true" || c.remove == "false") {
            ASSERT_TRUE(removed.ok()) << removed.error();
            EXPECT_EQ(removed.value(), c.remove == "true");
            // symlink_status looks at the entry itself, so a link left behind counts even if its
            // target is gone.
            EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        } else {
            ASSERT_FALSE(removed.ok());
            EXPECT_EQ(removed.error(), expand(c.remove));
        }
        outside_unchanged();
        if (c.pretend_foreign) {
            EXPECT_EQ(read_file(file), "theirs");
        }
    }
}

TEST_F(PrivateFileTest, LockFilesAreRegularFilesOfOursThatNeverBlockTheOpening) {
    const fs::path lock = root / "a.lock";
    auto first = open_lock_file(lock);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(mode_of(lock), 0600u);
    // An flock belongs to the open file description, and each open_lock_file call opens the file
    // anew, so the second descriptor conflicts with the first even within one process. Opening
    // must still succeed; only taking the lock fails, at once because of LOCK_NB.
    ASSERT_EQ(::flock(first.value().get(), LOCK_EX | LOCK_NB), 0);
    auto second = open_lock_file(lock);
    ASSERT_TRUE(second.ok());
    EXPECT_NE(::flock(second.value().get(), LOCK_EX | LOCK_NB), 0);

    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(open_lock_file(root / "fifo").error(), (root / "fifo").string() + " 不是普通文件");
    fs::create_symlink(lock, root / "link");
    EXPECT_EQ(open_lock_file(root / "link").error(), (root / "link").string() + " 是符号链接");
    AsAnotherUser foreign;
    EXPECT_FALSE(open_lock_file(lock).ok());
}

TEST_F(PrivateFileTest, PrivateFolders) {
    const fs::path made = root / "a" / "b";
    ASSERT_TRUE(make_private_folder(made).ok());
    EXPECT_EQ(mode_of(root / "a"), 0700u);
    EXPECT_EQ(mode_of(made), 0700u);

    const fs::path open_folder = root / "open";
    fs::create_directories(open_folder);
    fs::permissions(open_folder, fs::perms::all);
    ASSERT_TRUE(make_private_folder(open_folder).ok());
    EXPECT_EQ(mode_of(open_folder), 0700u);

    fs::create_directory_symlink(made, root / "link");
    EXPECT_EQ(make_private_folder(root / "link").error(),
              "文件夹 " + (root / "link").string() + " 是符号链接");
    write_file(root / "file", "x");
    EXPECT_EQ(make_private_folder(root / "file").error(), (root / "file").string() + " 不是文件夹");
    {
        AsAnotherUser foreign;
        EXPECT_EQ(make_private_folder(made).error(), "文件夹 " + made.string() + " 属于其他用户");
    }
}

TEST_F(PrivateFileTest, TemporariesOfEndedProcessesAreRecognisedAndSweptByWrites) {
    const pid_t ended = test::ended_process_id();
    const pid_t running = ::getppid();
    struct Case {
        std::string entry;
        std::optional<std::string> of_file;
        bool any, ended;
    };
    // A temporary is named by a dot, the file, the process id, a number and ".tmp": with id 4242,
    // ".f.json.4242.0.tmp" belongs to "f.json". Without a file name to match, a temporary of "g"
    // is accepted too. The later rows each spoil one part: the id, the number, the leading dot,
    // the ending or the file name.
    const std::vector<Case> cases = {
        {fmt::format(".f.json.{}.0.tmp", ended), "f.json", true, true},
        {fmt::format(".f.json.{}.12.tmp", running), "f.json", true, false},
        {fmt::format(".f.json.{}.0.tmp", ::getpid()), "f.json", true, false},
        {fmt::format(".g.{}.0.tmp", ended), "f.json", false, false},
        {fmt::format(".g.{}.0.tmp", ended), std::nullopt, true, true},
        {".f.json.x.0.tmp", "f.json", false, false},
        {fmt::format(".f.json.{}.tmp", ended), "f.json", false, false},
        {fmt::format("f.json.{}.0.tmp", ended), "f.json", false, false},
        {fmt::format(".f.json.{}.0.tmp~", ended), "f.json", false, false},
        {fmt::format("..{}.0.tmp", ended), std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_temporary(c.entry, c.of_file, MadeBy::AnyProcess), c.any) << c.entry;
        EXPECT_EQ(is_temporary(c.entry, c.of_file, MadeBy::EndedProcess), c.ended) << c.entry;
    }

    const std::string dead = fmt::format(".f.json.{}.0.tmp", ended);
    const std::string live = fmt::format(".f.json.{}.0.tmp", running);
    const std::string other = fmt::format(".g.{}.0.tmp", ended);
    for (const auto& name : {dead, live, other}) write_file(root / name, "left");
    fs::create_directories(root / fmt::format(".f.json.{}.1.tmp", ended));
    // The write sweeps only leftovers of its own target whose process has ended. The one with the
    // parent's id may still be in use, and the one for "g" belongs to another file.
    ASSERT_TRUE(write_private(root / "f.json", "x").ok());
    EXPECT_FALSE(fs::exists(root / dead));
    EXPECT_TRUE(fs::exists(root / live));
    EXPECT_TRUE(fs::exists(root / other));
    EXPECT_TRUE(fs::exists(root / fmt::format(".f.json.{}.1.tmp", ended)));  // not a file
}

TEST(UserFolders, FollowTheXdgVariablesThenHome) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::optional<std::string> data, cache;
    };
    // A relative path counts as no value: a relative XDG variable falls back to HOME, giving
    // "/h/.cache", and a relative HOME leaves no folder at all.
    const std::vector<Case> cases = {
        {"/x", "/h", "/x", "/x"},
        {std::nullopt, "/h", "/h/.local/share", "/h/.cache"},
        {"relative", "/h", "/h/.local/share", "/h/.cache"},
        {std::nullopt, "relative", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    const auto text = [](const std::optional<fs::path>& p) {
        return p ? std::optional<std::string>(p->string()) : std::nullopt;
    };
    for (const auto& c : cases) {
        test::ScopedEnv env{{"XDG_DATA_HOME", c.xdg}, {"XDG_CACHE_HOME", c.xdg}, {"HOME", c.home}};
        EXPECT_EQ(text(user_data_home()), c.data);
        EXPECT_EQ(text(user_cache_home()), c.cache);
    }
}

}  // namespace
}  // namespace zemlo::files
