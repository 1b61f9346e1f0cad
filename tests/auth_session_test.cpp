/*
 * Tests the JSON form of a stored session and how it is saved, loaded and cleared. Saving prefers
 * the credential store and turns to a private backup file when the store fails; loading reads in
 * the same order and moves a file backup into the store when it can. Most tests set up the store
 * and files by hand, inject a fault, make one call, then compare the result, both places and the
 * exact log. Several loops build a fresh environment for each case, so nothing stored by one case
 * reaches the next.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "auth/memory_store.h"
#include "auth/session_store.h"
#include "auth/session_validity.h"
#include "support/auth_env.h"
#include "support/private_files.h"

namespace zemlo::auth {
namespace {

namespace fs = std::filesystem;
using Op = MemoryCredentialStore::Op;
using test::AuthEnv;
using test::mode_of;
using test::read_file;
using test::stderr_of;
using test::write_file;

// Every test of this program runs against a private credential store, so that none (the
// dispatcher's, which start session commands, included) can reach the user's keyring; and the
// setup hook's session check, tested on its own, stays out of the logs of the setup tests.
[[maybe_unused]] const bool kPrivateSessionEnvironment = [] {
    // This initialiser runs at program start, before gtest runs a test body, so tests in other
    // source files of the same program are covered as well.
    set_credential_store(std::make_shared<MemoryCredentialStore>());
    set_startup_check_starter([] {});
    // The value has no use of its own; it gives the constant an initialiser that runs the two
    // calls.
    return true;
}();

constexpr std::int64_t kNow = 1'700'000'000;

// The same record as the JSON below, and the two must change together: kNow + 3600 is 1700003600,
// and the refresh window of 2592000 seconds (30 days) ends at 1702592000.
const StoredSession kSession{"at-1", "rt-1", kNow + 3600, kNow + kRefreshWindowSeconds,
                             "u1",   "a@b.c"};
// Both the store and the backup file are compared with this text byte for byte, so member order
// and the lack of spaces count.
const char* const kSessionJson =
    R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":1700003600,)"
    R"("refresh_expires_at":1702592000,"uid":"u1","email":"a@b.c"})";

class SessionStoreTest : public ::testing::Test {
protected:
    AuthEnv a;
};

TEST(StoredSessionRecord, IsWrittenCompactInMemberOrderWithoutLineBreak) {
    auto text = session_to_json(kSession);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), kSessionJson);
}

// Fields are checked in member order. With a broken email alone the email is named; once
// refresh_token is broken too, that one is named, as it comes earlier.
TEST(StoredSessionRecord, WritingRefusesTheFirstTextThatIsNotUtf8) {
    StoredSession s = kSession;
    s.email = "\xFF";
    EXPECT_EQ(session_to_json(s).error(), "`email` is not valid UTF-8");
    // A lead byte with no continuation byte after it, so the text is cut off in the middle of a
    // character.
    s.refresh_token = "r\xC3";
    EXPECT_EQ(session_to_json(s).error(), "`refresh_token` is not valid UTF-8");
}

// Covers the freedom a reader allows, such as any member order and unknown members, and the exact
// wording for what it refuses.
TEST(StoredSessionRecord, ReadingAcceptsAndRefusesAsTheRecordSays) {
    struct Case {
        std::string text;
        std::string error;  // empty: reads as `expected`
        StoredSession expected;
    };
    // A record without refresh_expires_at is readable and gets 0, which load_session later treats
    // as unknown. A missing email, by contrast, is refused, while an empty one is fine.
    StoredSession no_window = kSession;
    no_window.refresh_expires_at = 0;
    // The array form takes six values in member order, and five are refused. 9223372036854775808
    // is one more than the largest i64. The record with access_token twice also lacks other
    // members, yet the duplicate is what gets reported.
    const std::vector<Case> cases = {
        {kSessionJson, "", kSession},
        {R"({"email":"a@b.c","uid":"u1","extra":[1],"refresh_expires_at":1702592000,)"
         R"("expires_at":1700003600,"refresh_token":"rt-1","access_token":"at-1"})",
         "", kSession},
        {R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":1700003600,"uid":"u1","email":"a@b.c"})",
         "", no_window},
        {R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":1700003600,"uid":"u1","email":""})",
         "",
         [&] {
             auto s = no_window;
             s.email = "";
             return s;
         }()},
        {R"(["at-1","rt-1",1700003600,1702592000,"u1","a@b.c"])", "", kSession},
        {R"(["at-1","rt-1",1700003600,1702592000,"u1"])",
         "invalid length 5, expected struct StoredSession with 6 elements",
         {}},
        {R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":1.5,"uid":"u1","email":""})",
         "invalid type: floating point `1.5`, expected i64",
         {}},
        {R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":9223372036854775808,"uid":"u1","email":""})",
         "invalid value: integer `9223372036854775808`, expected i64",
         {}},
        {R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":1,"uid":"u1"})",
         "missing field `email`",
         {}},
        {R"({"access_token":"a","access_token":"b"})", "duplicate field `access_token`", {}},
        {R"("text")", R"(invalid type: string "text", expected struct StoredSession)", {}},
        {std::string(kSessionJson) + " x", "syntax error", {}},
        {"", "syntax error", {}},
    };
    for (const auto& c : cases) {
        auto parsed = parse_stored_session(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
            EXPECT_EQ(parsed.value(), c.expected) << c.text;
        } else {
            ASSERT_FALSE(parsed.ok()) << c.text;
            // Only part of the message is compared, as the parser may add more around it.
            EXPECT_NE(parsed.error().find(c.error), std::string::npos)
                << c.text << ": " << parsed.error();
        }
    }
}

// Once the store holds the session the backup must go, or a later fallback could bring back an
// outdated one.
TEST_F(SessionStoreTest, SaveUsesTheStoreAndRemovesAnOldBackupFile) {
    write_file(a.backup_file(), "stale");
    const auto log = stderr_of([] { ASSERT_TRUE(save_session(kSession).ok()); });
    EXPECT_EQ(a.keychain_session(), kSessionJson);
    EXPECT_FALSE(fs::exists(a.backup_file()));
    EXPECT_EQ(log,
              "[auth] 会话已保存 keychain=true file=false access_exp=1700003600 "
              "refresh_exp=1702592000\n");
}

// The file is written both when the store opens but refuses the entry and when it cannot be opened
// at all; only the first log line differs.
TEST_F(SessionStoreTest, SaveFallsBackToAPrivateFileOnlyWhenTheStoreFails) {
    struct Case {
        Op op;
        std::string log;
    };
    const std::vector<Case> cases = {
        {Op::Set, "[auth] 写入 Keychain 失败（将依赖文件备份）: injected access failure\n"},
        {Op::Open, "[auth] 打开 Keychain 失败（将依赖文件备份）: injected access failure\n"},
    };
    for (const auto& c : cases) {
        // Separate from the fixture's own environment, so the fault and the file of one case do
        // not carry over.
        AuthEnv env;
        env.fail(c.op, StoreFailure::Access);
        const auto log = stderr_of([] { ASSERT_TRUE(save_session(kSession).ok()); });
        EXPECT_EQ(log, c.log +
                           "[auth] 会话已保存 keychain=false file=true access_exp=1700003600 "
                           "refresh_exp=1702592000\n");
        EXPECT_EQ(env.keychain_session(), std::nullopt);
        EXPECT_EQ(read_file(env.backup_file()), kSessionJson);
        // The file holds tokens in plain text, so it and its folder are open to their owner only.
        EXPECT_EQ(mode_of(env.backup_file()), 0600u);
        EXPECT_EQ(mode_of(env.backup_file().parent_path()), 0700u);
    }
}

// Without a place for the file the store alone is enough, and the log says file=false. Saving
// fails only when neither place takes the session.
TEST_F(SessionStoreTest, SaveWithoutAHomeOrDataFolder) {
    a.env.unset("HOME");
    a.env.unset("XDG_DATA_HOME");
    const auto log = stderr_of([] { ASSERT_TRUE(save_session(kSession).ok()); });
    EXPECT_NE(log.find("keychain=true file=false"), std::string::npos) << log;

    a.fail(Op::Set, StoreFailure::Unavailable);
    auto failed = save_session(kSession);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "无法持久化登录会话（Keychain 与本地文件均失败）");
}

// The link itself must be replaced. Writing through it would put the tokens into a file somewhere
// else, outside the private folder.
TEST_F(SessionStoreTest, SaveReplacesALinkInsteadOfWritingThroughIt) {
    a.fail(Op::Set, StoreFailure::Access);
    const fs::path target = a.root / "elsewhere";
    write_file(target, "keep");
    // The folder has to exist before the link can be placed in it, since no save has run yet.
    fs::create_directories(a.backup_file().parent_path());
    fs::create_symlink(target, a.backup_file());
    ASSERT_TRUE(save_session(kSession).ok());
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_FALSE(fs::is_symlink(a.backup_file()));
    EXPECT_EQ(read_file(a.backup_file()), kSessionJson);
}

// A backup at the old place is moved on the first load (also when the store answers, so signing
// out later cannot leave a copy behind), and never overrides a backup at the new place.
TEST_F(SessionStoreTest, ABackupAtTheOldPlaceMovesOnFirstLoad) {
    // The members are in another order than the writer uses, so a rewrite would show up as changed
    // text. The refresh window is 2, above zero, so loading has no cause to fill it in.
    const std::string older =
        R"({"access_token":"at-0","refresh_token":"rt-0","expires_at":1,"uid":"u0","email":"","refresh_expires_at":2})";
    struct Case {
        const char* name;
        bool store_holds;
        std::optional<std::string> at_new_place;
        std::string loaded_uid;
        std::string left_at_new_place;
    };
    // In the second case the store answers with u1, yet the older copy of u0 still moves to the
    // new place. In the third the old place holds u1 and the new one u0; the new one wins and the
    // old file is dropped.
    const Case cases[] = {
        {"store unreachable", false, std::nullopt, "u1", std::string(kSessionJson)},
        {"store holds the session", true, std::nullopt, "u1", older},
        {"new place already written", false, older, "u0", older},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AuthEnv env;
        write_file(env.old_backup_file(), c.store_holds ? older : std::string(kSessionJson));
        if (c.store_holds)
            env.store->put(kCredentialService, kSessionUser, kSessionJson);
        else
            env.fail(Op::Open, StoreFailure::Unavailable);
        if (c.at_new_place) write_file(env.backup_file(), *c.at_new_place);

        auto loaded = load_session(env.clock);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        ASSERT_TRUE(loaded.value());
        EXPECT_EQ(loaded.value()->uid, c.loaded_uid);
        EXPECT_FALSE(fs::exists(env.old_backup_file()));
        EXPECT_EQ(read_file(env.backup_file()), c.left_at_new_place);
        // In the remaining case the test wrote the file itself, so its mode says nothing about the
        // move.
        if (!c.at_new_place) {
            EXPECT_EQ(mode_of(env.backup_file()), 0600u);
        }
    }

    // Signing out removes a copy at either place.
    write_file(a.old_backup_file(), kSessionJson);
    write_file(a.backup_file(), kSessionJson);
    clear_session();
    EXPECT_FALSE(fs::exists(a.old_backup_file()));
    EXPECT_FALSE(fs::exists(a.backup_file()));
}

// Each case fills the two places, may add a fault, and states the outcome, the exact log and
// whether the file is still there after the load.
TEST_F(SessionStoreTest, LoadOrderAndFallbacks) {
    // Differs from kSession in its uid only, so the loaded uid tells which place was read.
    StoredSession other = kSession;
    other.uid = "from-file";
    const std::string other_json = session_to_json(other).value();
    struct Case {
        std::string name;
        std::optional<std::string> keychain;
        std::optional<std::string> file;
        std::function<void(AuthEnv&)> faults;
        std::string error;  // empty: loads `uid` (or none when empty)
        std::string uid;
        std::string log;  // exact
        bool file_left = false;
    };
    // Only a missing entry or a failing store leads on to the file; store text that cannot be
    // parsed is an error, even with a good file beside it. The file is removed once its session is
    // back in the store, so it stays after an error or while the store is out of reach.
    const std::vector<Case> cases = {
        {"nothing stored", {}, {}, nullptr, "", "", ""},
        {"the store wins over the file", kSessionJson, other_json, nullptr, "", "u1", "", true},
        {"unreadable store text does not fall back", "{", other_json, nullptr,
         "解析 Keychain 会话失败: ", "", "", true},
        {"an empty store text is unreadable", "", {}, nullptr, "解析 Keychain 会话失败: ", "", ""},
        {"restored from the file into the store",
         {},
         other_json,
         nullptr,
         "",
         "from-file",
         "[auth] 已从文件备份恢复会话\n"},
        {"a failed store read falls back", kSessionJson, other_json,
         [](AuthEnv& e) { e.fail(Op::Get, StoreFailure::Access); }, "", "from-file",
         "[auth] 读 Keychain 失败，尝试文件备份: injected access failure\n[auth] "
         "已从文件备份恢复会话\n"},
        {"an unreachable store keeps the file",
         {},
         other_json,
         [](AuthEnv& e) { e.fail(Op::Open, StoreFailure::Unavailable); },
         "",
         "from-file",
         "[auth] 已从文件备份恢复会话\n",
         true},
        {"file text that is not UTF-8",
         {},
         std::string("{\"a\":\"\xFF\"}"),
         nullptr,
         "读取会话文件失败: stream did not contain valid UTF-8",
         "",
         "",
         true},
        {"unreadable file JSON",
         {},
         R"({"access_token":"x","refresh_token":"y","expires_at":1.5,"uid":"u","email":""})",
         nullptr,
         "解析会话文件失败: invalid type: floating point `1.5`, expected i64",
         "",
         "",
         true},
    };
    for (const auto& c : cases) {
        AuthEnv env;
        if (c.keychain) env.store->put(kCredentialService, kSessionUser, *c.keychain);
        if (c.file) write_file(env.backup_file(), *c.file);
        // Faults are added after the entry is in place, so a case can have a session stored that
        // the load then fails to read.
        if (c.faults) c.faults(env);
        Result<std::optional<StoredSession>> loaded = std::optional<StoredSession>();
        const auto log = stderr_of([&] { loaded = load_session(env.clock); });
        // The log is compared in full, so the cases with an empty text also prove that loading
        // stays silent.
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(fs::exists(env.backup_file()), c.file_left) << c.name;
        if (!c.error.empty()) {
            ASSERT_FALSE(loaded.ok()) << c.name;
            EXPECT_TRUE(loaded.error().starts_with(c.error)) << c.name << ": " << loaded.error();
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << c.name << ": " << loaded.error();
        if (c.uid.empty()) {
            EXPECT_FALSE(loaded.value().has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(loaded.value().has_value()) << c.name;
        EXPECT_EQ(loaded.value()->uid, c.uid) << c.name;
        // When the file is gone the store must hold the very same text, or the session would have
        // been lost on the way.
        if (c.uid == "from-file" && !c.file_left) {
            EXPECT_EQ(env.keychain_session(), other_json) << c.name;
        }
    }
}

// The target holds a session that would load, so the refusal is due to the link alone. It is an
// error and not "no session", so the caller learns that something is in the way.
TEST_F(SessionStoreTest, ABackupFileThatIsALinkIsNotRead) {
    const fs::path target = a.root / "elsewhere.json";
    write_file(target, kSessionJson);
    fs::create_directories(a.backup_file().parent_path());
    fs::create_symlink(target, a.backup_file());
    auto loaded = load_session(a.clock);
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().starts_with("读取会话文件失败: ")) << loaded.error();
}

// Zero and negative values both mean unknown and become the current time plus the full window. A
// value of 1 is long past but known, so it stays.
TEST_F(SessionStoreTest, AnUnknownRefreshWindowIsFilledInAndSaved) {
    struct Case {
        std::int64_t stored;
        std::int64_t loaded;
    };
    for (const Case& c : std::vector<Case>{
             {0, kNow + kRefreshWindowSeconds}, {-5, kNow + kRefreshWindowSeconds}, {1, 1}}) {
        AuthEnv env;
        StoredSession s = kSession;
        s.refresh_expires_at = c.stored;
        env.store->put(kCredentialService, kSessionUser, session_to_json(s).value());
        auto loaded = load_session(env.clock);
        ASSERT_TRUE(loaded.ok() && loaded.value());
        EXPECT_EQ(loaded.value()->refresh_expires_at, c.loaded) << c.stored;
        EXPECT_EQ(parse_stored_session(*env.keychain_session()).value().refresh_expires_at,
                  c.loaded);
        // A load writes only when it filled something in: once for 0 and -5, not at all for 1. The
        // put() above is not counted as a write.
        EXPECT_EQ(env.store->writes(kCredentialService, kSessionUser), c.stored > 0 ? 0 : 1);
    }
}

// The file is the only copy here, so the window filled in on loading has to be saved there.
// Otherwise each load would count it from the current time again, and it would never end.
TEST_F(SessionStoreTest, ARestoredFileWithoutRefreshWindowIsRewrittenWhileTheStoreFails) {
    a.fail(Op::Set, StoreFailure::Access);
    write_file(
        a.backup_file(),
        R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":1700003600,"uid":"u1","email":"a@b.c"})");
    auto loaded = load_session(a.clock);
    ASSERT_TRUE(loaded.ok() && loaded.value());
    EXPECT_EQ(loaded.value()->refresh_expires_at, kNow + kRefreshWindowSeconds);
    // The window becomes 1700000000 + 2592000 = 1702592000, which makes the file equal to the
    // usual text.
    EXPECT_EQ(read_file(a.backup_file()), kSessionJson);
}

// Clearing reports no result to its caller; what could not be removed appears in the log only, and
// one failure does not stop the other removals.
TEST_F(SessionStoreTest, ClearRemovesWhatItCanAndLogsTheRest) {
    a.store->put(kCredentialService, kSessionUser, kSessionJson);
    write_file(a.backup_file(), kSessionJson);
    EXPECT_EQ(stderr_of([] { clear_session(); }), "");
    EXPECT_EQ(a.keychain_session(), std::nullopt);
    EXPECT_FALSE(fs::exists(a.backup_file()));
    // Nothing stored: still silent.
    EXPECT_EQ(stderr_of([] { clear_session(); }), "");

    // A store that cannot be reached holds nothing to remove.
    a.fail(Op::Open, StoreFailure::Unavailable, "", 1);
    write_file(a.backup_file(), kSessionJson);
    EXPECT_EQ(stderr_of([] { clear_session(); }), "");
    EXPECT_FALSE(fs::exists(a.backup_file()));

    // The store refuses and a folder sits where the file was: both told, the file at the old
    // place removed all the same.
    a.store->put(kCredentialService, kSessionUser, kSessionJson);
    a.fail(Op::Remove, StoreFailure::Access);
    // Something inside the folder makes sure that it cannot be removed like a file or like an
    // empty folder.
    fs::create_directories(a.backup_file() / "inside");
    write_file(a.old_backup_file(), kSessionJson);
    // The store is dealt with first and the file second, and the expected text depends on that
    // order.
    EXPECT_EQ(stderr_of([] { clear_session(); }),
              "[auth] 删除 Keychain 会话失败: injected access failure\n"
              "[auth] 删除会话文件失败: " +
                  a.backup_file().string() + " 是文件夹，不是普通文件\n");
    EXPECT_FALSE(fs::exists(a.old_backup_file()));
}

// A process killed between writing its temporary copy and the rename leaves a whole session
// behind, refresh token included.
TEST_F(SessionStoreTest, LeftoverCopiesOfTheSessionGo) {
    // Belongs to a process that has ended, so copies carrying this id have no writer that could
    // still finish them.
    const pid_t ended = test::ended_process_id();
    const fs::path folder = a.backup_file().parent_path();
    const std::string dead = fmt::format(".auth-session.json.{}.0.tmp", ended);
    // The parent process is certainly running and is not this one, so this name stands for a copy
    // that another program is still writing.
    const std::string live = fmt::format(".auth-session.json.{}.3.tmp", ::getppid());
    const std::string dead_device = fmt::format(".device-id.{}.1.tmp", ended);
    const std::string unrelated = fmt::format(".notes.json.{}.0.tmp", ended);
    // Puts all four files back, since each step below removes some of them.
    const auto plant = [&] {
        for (const auto& name : {dead, live, dead_device, unrelated})
            write_file(folder / name, kSessionJson);
    };
    // Names without a leading dot are left out, so the backup file itself does not count. The
    // names are sorted because a folder is listed in no fixed order, and the expected lists below
    // are in sorted order too.
    const auto left = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with("."))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // A save into the file removes those of ended processes; one of a running process may still
    // be renamed into place.
    a.fail(Op::Set, StoreFailure::Access);
    plant();
    ASSERT_TRUE(save_session(kSession).ok());
    // Only the dead session copy is gone. Saving a session does not touch the device id's
    // leftovers, even those of an ended process.
    EXPECT_EQ(left(), (std::vector<std::string>{live, dead_device, unrelated}));

    // So does a save into the store, which leaves no file at all.
    a.store->clear_faults();
    // The dead copy was removed by the save before, so it has to be planted again for this one to
    // prove anything.
    plant();
    ASSERT_TRUE(save_session(kSession).ok());
    EXPECT_FALSE(fs::exists(a.backup_file()));
    EXPECT_EQ(left(), (std::vector<std::string>{live, dead_device, unrelated}));

    // Signing out removes every copy of the session, and the device id's leftovers.
    plant();
    clear_session();
    // Here the copy of the running process goes as well, unlike after a save: a signed-out user's
    // tokens must not stay on disk. The file with an unrelated name is left alone although its
    // process has ended.
    EXPECT_EQ(left(), std::vector<std::string>{unrelated});
}

}  // namespace
}  // namespace zemlo::auth
