/*
 * Tests what becomes of a sign-in session whose access token is about to run out: it is renewed at
 * the service, kept after a passing failure, or cleared after a definitive refusal. The first
 * tests script single HTTP replies and compare the requests, the log text and the stored record.
 * Later ones run a stateful service behind a loopback server and hold a renewal there, so that a
 * second caller, a sign-out or another process acts while it is pending. The credential store, uid
 * source and start-up hook are set through free functions, so tests that replace the hooks put
 * them back before they end.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "auth/device_id.h"
#include "auth/memory_store.h"
#include "auth/session_store.h"
#include "auth/session_validity.h"
#include "auth/signed_in.h"
#include "auth_service.h"
#include "fake_cloud.h"
#include "lib.h"
#include "support/auth_env.h"
#include "support/fake_http_server.h"
#include "support/window_env_fixture.h"

namespace zemlo::auth {
namespace {

using Op = MemoryCredentialStore::Op;
using test::AuthEnv;
using test::HttpReply;
using test::stderr_of;

// Expiry times are written as offsets from this. The passed-window test spells out kNow - 1 as
// 1699999999 in its expected log, so the two change together.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::string_view kTokenPath = "/auth/v1/token";

// The verdict is taken from the error text alone, so any change to how those messages are worded
// can turn a sign-out into a kept session or the reverse.
TEST(RefreshFailure, DefinitiveOrPassing) {
    struct Case {
        std::string text;
        bool definitive;
    };
    // Near pairs show where the line runs. "Refresh_Token EXPIRED" counts in any letter case while
    // "refresh_token revoked" does not; 401 with "Unauthorized" counts while 401 with "Payment"
    // does not; "[unauthorized]" without the number is not enough, and neither is "invalid" in the
    // body of a 500.
    const std::vector<Case> cases = {
        {"Auth API 错误 [invalid_grant]: whatever", true},
        {"Auth API 错误 [INVALID_TOKEN]: x", true},
        {"Auth API 错误 [x]: Token has expired", true},
        {"Auth API 错误 [x]: Refresh_Token EXPIRED", true},
        {"Auth API 错误 [x]: refresh_token revoked", false},
        {"Auth API HTTP 401 Unauthorized: nope", true},
        {"Auth API 错误 [401]: Invalid signature", true},
        {"Auth API HTTP 401 Payment: x", false},
        {"Auth API 错误 [unauthorized]: no status", false},
        {"Auth 请求失败 (/auth/v1/token): Couldn't connect to server", false},
        {"Auth API HTTP 500 Internal Server Error: invalid", false},
        {"Auth API 错误 [x]: to\xE2\x84\xAA"
         "en has expired",
         true},                                              // KELVIN SIGN lower-cases to k
        {"Auth API 错误 [x]: \xC4\xB0nvalid_grant", false},  // dotted capital I does not give "i"
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_definitive_refresh_failure(c.text), c.definitive) << c.text;
}

// Each test gets its own environment and scripted server; a session is stored with little time
// left and the server is told how to answer the renewal.
class RefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = test::FakeHttpServer::start();
        ASSERT_TRUE(s.ok()) << s.error();
        server = s.take();
        // Requests go to the local server through this variable, so it must be set before the
        // first call that refreshes.
        a.env.set("CLOUDBASE_AUTH_BASE_URL", server->base_url());
        a.env.set("CLOUDBASE_ENV_ID", "env-test");
        // A known device id is stored beforehand, so the x-device-id header of the renewal can be
        // compared with a fixed value.
        a.store->put(kCredentialService, kDeviceIdUser, "device-1");
        a.clock.set_seconds(kNow);
    }

    // Writes straight into the store and not through save_session, so no save log or backup file
    // is involved. The "-old" values differ from those renew_with() hands out, which shows which
    // session an answer came from.
    void store_session(std::int64_t expires_at, std::int64_t refresh_expires_at = kNow + 1000,
                       std::string email = "a@b.c") {
        StoredSession s{"at-old",           "rt-old", expires_at,
                        refresh_expires_at, "u-old",  std::move(email)};
        a.store->put(kCredentialService, kSessionUser, session_to_json(s).value());
    }
    // Parses the raw store text without load_session, so looking at the record cannot trigger the
    // repairs that loading makes. The text must be a readable session when there is one.
    std::optional<StoredSession> stored() const {
        auto text = a.keychain_session();
        if (!text) return std::nullopt;
        return parse_stored_session(*text).value();
    }
    // The reply names no email, so the address has to come from the old session or a further
    // request. expires_in 3600 becomes a stored expiry of kNow + 3600. The sub is pasted in
    // unescaped and must not hold quotes or backslashes.
    void renew_with(std::string sub = "u-new") {
        server->reply(
            std::string(kTokenPath),
            HttpReply::json(
                200,
                R"({"access_token":"at-new","refresh_token":"rt-new","expires_in":3600,"sub":")" +
                    sub + "\"}"));
    }
    // Tells a renewal apart from an answer given out of the store, which leaves this count
    // unchanged.
    size_t refreshes() const { return server->requests_to(kTokenPath).size(); }

    // Declared before the server, so the server is destroyed first, while the test environment
    // still stands.
    AuthEnv a;
    std::unique_ptr<test::FakeHttpServer> server;
};

// A session is good only with more than 300 seconds left: at 301 the stored user is returned
// without a request, at 300 the token is renewed.
TEST_F(RefreshTest, TheValidityBoundaryIsThreeHundredSeconds) {
    renew_with();
    store_session(kNow + 301);
    auto valid = ensure_valid_session(a.clock);
    ASSERT_TRUE(valid.ok() && valid.value());
    EXPECT_EQ(valid.value()->uid, "u-old");
    EXPECT_EQ(refreshes(), 0u);

    store_session(kNow + 300);
    auto renewed = ensure_valid_session(a.clock);
    ASSERT_TRUE(renewed.ok()) << renewed.error();
    ASSERT_TRUE(renewed.value());
    EXPECT_EQ(renewed.value()->uid, "u-new");  // the renewed session's uid, not the old one
    // The renewal reply has no address, so this one was carried over from the old record.
    EXPECT_EQ(renewed.value()->email, "a@b.c");
    EXPECT_FALSE(renewed.value()->is_new_user);
    ASSERT_EQ(refreshes(), 1u);
    const auto sent = server->requests_to(kTokenPath)[0];
    // Compared as exact text, member order included; client_id is the environment id set in SetUp.
    EXPECT_EQ(sent.body,
              R"({"grant_type":"refresh_token","refresh_token":"rt-old","client_id":"env-test"})");
    EXPECT_EQ(sent.header("x-device-id"), "device-1");
    // Both expiries are counted from the time of the renewal: the access token from expires_in,
    // the refresh window from its full length, not from the kNow + 1000 stored before.
    EXPECT_EQ(stored(), (StoredSession{"at-new", "rt-new", kNow + 3600,
                                       kNow + kRefreshWindowSeconds, "u-new", "a@b.c"}));
}

// A definitive refusal yields a successful empty answer and an empty store; a passing failure
// yields the old user and an untouched record. Neither is reported as an error.
TEST_F(RefreshTest, RefusedForGoodSignsOutOtherwiseKeepsTheSession) {
    struct Case {
        HttpReply reply;
        bool signed_out;
        std::string log_prefix;
    };
    // The dropped connection has only the start of its message compared, because the rest is the
    // transport's own wording.
    const std::vector<Case> cases = {
        {HttpReply::json(400, R"({"error":"invalid_grant","error_description":"used"})"), true,
         "[auth] 刷新明确失效，清除本地会话: Auth API 错误 [invalid_grant]: used"},
        {HttpReply::text(401, "Unauthorized"), true,
         "[auth] 刷新明确失效，清除本地会话: Auth API HTTP 401 Unauthorized: Unauthorized"},
        {HttpReply::drop(), false,
         "[auth] 刷新暂时失败，保留本地会话: Auth 请求失败 (/auth/v1/token): "},
        {HttpReply::text(503, "busy"), false,
         "[auth] 刷新暂时失败，保留本地会话: Auth API HTTP 503 Service Unavailable: busy"},
    };
    for (const auto& c : cases) {
        server->reply(std::string(kTokenPath), c.reply);
        // Stored anew in every round, since a refusal clears it. Ten seconds are left, so a
        // renewal is due although the token has not run out, and the old session is still usable
        // when the renewal fails.
        store_session(kNow + 10);
        const auto before = stored();
        // Starts as a successful empty answer, so the lambda below has something to assign to and
        // the result outlives the log capture.
        Result<std::optional<AuthUser>> result = std::optional<AuthUser>();
        const auto log = stderr_of([&] { result = ensure_valid_session(a.clock); });
        EXPECT_TRUE(log.starts_with(c.log_prefix)) << log;
        ASSERT_TRUE(result.ok()) << result.error();
        if (c.signed_out) {
            EXPECT_FALSE(result.value().has_value());
            EXPECT_EQ(stored(), std::nullopt);
        } else {
            ASSERT_TRUE(result.value().has_value());
            EXPECT_EQ(result.value()->uid, "u-old");
            // The whole record is compared, so a failed renewal may not alter even an expiry time.
            EXPECT_EQ(stored(), before);
        }
    }
}

// The locally kept refresh window is advice only: with it one second past, the service is still
// asked and its answer decides.
TEST_F(RefreshTest, APassedRefreshWindowIsOnlyLogged) {
    renew_with();
    store_session(kNow, kNow - 1);
    // A failing ASSERT inside the lambda leaves just the lambda, so the checks after it still run.
    const auto log = stderr_of([&] { ASSERT_TRUE(ensure_valid_session(a.clock).ok()); });
    EXPECT_TRUE(log.starts_with("[auth] refresh 本地窗口已过 (exp=1699999999)，尝试远端刷新\n"))
        << log;
    EXPECT_EQ(refreshes(), 1u);
}

// With an empty stored email a renewal is followed by a request for the user, and the address
// found is both returned and saved.
TEST_F(RefreshTest, WithoutAStoredAddressTheUserRequestFillsItIn) {
    renew_with();
    server->reply("/auth/v1/user/me", HttpReply::json(200, R"({"email":"me@x"})"));
    store_session(kNow, kNow + 1000, "");
    auto user = ensure_valid_session(a.clock);
    ASSERT_TRUE(user.ok() && user.value());
    EXPECT_EQ(user.value()->email, "me@x");
    EXPECT_EQ(stored()->email, "me@x");
    // The user request has to carry the token just received, not the "at-old" it replaced.
    EXPECT_EQ(server->requests_to("/auth/v1/user/me")[0].header("Authorization"), "Bearer at-new");
}

// Refused and failed renewals are no errors, as shown above; what does fail is a session that
// cannot be parsed, or one that is gone when it is read back.
TEST_F(RefreshTest, ReadFailuresAreTheOnlyErrors) {
    a.store->put(kCredentialService, kSessionUser, "{");
    auto unreadable = ensure_valid_session(a.clock);
    ASSERT_FALSE(unreadable.ok());
    EXPECT_TRUE(unreadable.error().starts_with("解析 Keychain 会话失败: ")) << unreadable.error();

    // Gone between the renewal and the read that follows it (the sixth: two before the lock
    // file, one under it, two by the renewal).
    renew_with();
    a.env.unset("HOME");
    store_session(kNow);
    // Lets five reads through and answers the sixth with no entry. The count is tied to the steps
    // listed above, so an added or dropped read in the renewal path moves the fault to another
    // step and needs a new number here.
    a.fail(Op::Get, StoreFailure::NoEntry, std::string(kSessionUser), 1, 5);
    auto lost = ensure_valid_session(a.clock);
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error(), "刷新后会话丢失");
}

// For callers that can do without a user: each failure becomes "no token" plus a log line. Unlike
// ensure_valid_session, it leaves the session stored even after a definitive refusal.
TEST_F(RefreshTest, OptionalAccessTokenNeverFailsNorSignsOut) {
    EXPECT_EQ(optional_access_token(a.clock), std::nullopt);
    store_session(kNow + 301);
    EXPECT_EQ(optional_access_token(a.clock), "at-old");

    store_session(kNow + 300);
    server->reply(std::string(kTokenPath), HttpReply::json(400, R"({"error":"invalid_grant"})"));
    std::optional<std::string> token;
    auto log = stderr_of([&] { token = optional_access_token(a.clock); });
    EXPECT_EQ(token, std::nullopt);
    // This reply has no error_description, so the whole body takes its place in the message.
    EXPECT_EQ(log,
              "[auth] access_token 过期且刷新失败，按未登录处理: Auth API 错误 [invalid_grant]: "
              "{\"error\":\"invalid_grant\"}\n");
    // The same invalid_grant makes ensure_valid_session clear the store; here the old record must
    // survive, and the next call can try again.
    EXPECT_EQ(stored()->access_token, "at-old");

    // Replaces the scripted 400 for the same path, so the kept session can now be renewed.
    renew_with();
    EXPECT_EQ(optional_access_token(a.clock), "at-new");

    a.store->put(kCredentialService, kSessionUser, "not json");
    log = stderr_of([&] { token = optional_access_token(a.clock); });
    EXPECT_EQ(token, std::nullopt);
    EXPECT_TRUE(log.starts_with("[auth] 读取本地会话失败，按未登录处理: 解析 Keychain 会话失败: "))
        << log;
}

// No session and a valid session are both final answers on attempt 1; only an error is retried, up
// to five attempts.
TEST_F(RefreshTest, StartupCheckStopsAtTheFirstAnswerAndRetriesFailures) {
    test::RecordingSleeper sleeper;
    EXPECT_EQ(stderr_of([&] { startup_session_check(a.clock, sleeper); }),
              "[auth] 启动时无本地会话 (attempt=1)\n");
    store_session(kNow + 3600);
    EXPECT_EQ(stderr_of([&] { startup_session_check(a.clock, sleeper); }),
              "[auth] 启动会话有效 (attempt=1): uid=u-old, email=a@b.c\n");
    EXPECT_TRUE(sleeper.sleeps.empty());

    // Valid JSON, but an array with no elements, which gives the "invalid length 0" expected in
    // each attempt's line.
    a.store->put(kCredentialService, kSessionUser, "[]");
    const auto log = stderr_of([&] { startup_session_check(a.clock, sleeper); });
    for (int attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_NE(log.find("[auth] 启动会话检查失败 (attempt=" + std::to_string(attempt) +
                           "): 解析 Keychain 会话失败: invalid length 0"),
                  std::string::npos)
            << log;
    }
    EXPECT_EQ(log.find("attempt=6"), std::string::npos);
    // Five attempts have four pauses of two seconds between them; there is none after the last.
    EXPECT_EQ(sleeper.sleeps,
              std::vector<std::chrono::milliseconds>(4, std::chrono::milliseconds(2000)));
}

// The uid is read from the stored record whatever its expiry, so checking a page's uid costs no
// request and works offline.
TEST_F(RefreshTest, TheSignedInUidComesFromTheStoredSessionWithoutARequest) {
    install_signed_in_uid_source();
    EXPECT_EQ(signed_in_uid().value(), std::nullopt);
    store_session(kNow - 1000);  // long expired: still the signed-in user, and nothing is refreshed
    EXPECT_EQ(signed_in_uid().value(), "u-old");
    EXPECT_TRUE(check_page_uid("u-old").ok());
    EXPECT_EQ(check_page_uid("someone-else").error(), "[NEED_LOGIN] 请先登录");
    EXPECT_EQ(server->request_count(), 0u);
    // The source outlives the test, so it is taken out again for the tests that follow.
    set_signed_in_uid_source(nullptr);
}

class SetupHookSession : public test::WindowPolicyFixture {};

// Shows that setup_app both starts the session check and connects the page uid check to the stored
// session.
TEST_F(SetupHookSession, StartsTheCheckAndChecksPageUidsAgainstTheStoredSession) {
    AuthEnv a;
    int started = 0;
    set_startup_check_starter([&started] { ++started; });
    // Cleared first, so the uid read below can only come from a source that setup_app installed.
    set_signed_in_uid_source(nullptr);
    (void)test::captured_log([&] { setup_app(app); });
    EXPECT_EQ(started, 1);
    a.store->put(kCredentialService, kSessionUser,
                 session_to_json({"at", "rt", kNow, kNow + 1000, "u-hook", "h@x"}).value());
    EXPECT_EQ(signed_in_uid().value(), "u-hook");
    // The starter above refers to a local variable of this test and must be replaced before the
    // test returns.
    set_startup_check_starter([] {});
    set_signed_in_uid_source(nullptr);
}

// The stateful fake sign-in service, whose refresh tokens are good once, with an expiring session
// of its user stored; hold_refreshes() keeps each renewal at the service until release().
class RefreshAgainstFakeCloud : public ::testing::Test {
protected:
    void SetUp() override {
        service = fake_cloud::add_auth_service(cloud);
        // The handler uses the cloud member through this, so the cloud has to outlive the server;
        // the member order sees to that.
        auto started = test::LoopbackHttpServer::start(
            0, [this](const test::HttpRequest& r) { return cloud.handle(r); });
        ASSERT_TRUE(started.ok()) << started.error();
        server = started.take();
        a.env.set("CLOUDBASE_AUTH_BASE_URL", server->base_url());
        issued = service->sign_in_directly("a@b.c");
        // With 100 seconds left, under the limit of 300, the first ensure_valid_session call is
        // bound to try a renewal.
        ASSERT_TRUE(
            save_session({issued.access_token, issued.refresh_token, unix_seconds(clock) + 100,
                          unix_seconds(clock) + 1000, issued.sub, "a@b.c"})
                .ok());
    }
    void TearDown() override {
        // Released first, so a renewal still held after a failed check can finish, and only then
        // is the hold taken away. The hold uses members that are destroyed before the server, so
        // it must not remain installed.
        release();
        service->set_refresh_hold(nullptr);
    }

    void hold_refreshes() {
        // Runs at the service during a renewal. Waiting gives up hold_mu, so the test can take it
        // in wait_until_held() and release(). The wait ends after 10 seconds at the latest, so a
        // test that stops early does not hang.
        service->set_refresh_hold([this] {
            std::unique_lock lock(hold_mu);
            arrived = true;
            // Counts renewals that reached the service, which lets the two-process test notice a
            // second one while the first is still held.
            ++arrivals;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        });
    }
    bool wait_until_held() {
        std::unique_lock lock(hold_mu);
        // The flag is checked before waiting, so an arrival that came earlier is not missed. False
        // means that no renewal came within 10 seconds.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrived; });
    }
    void release() {
        // Set under the lock, so a waiter cannot check the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(hold_mu);
        released = true;
        changed.notify_all();
    }

    AuthEnv a;
    fake_cloud::FakeCloud cloud;
    std::shared_ptr<fake_cloud::FakeAuthService> service;
    std::unique_ptr<test::LoopbackHttpServer> server;
    // Stands still, but starts at the real time, so expiry times written here also make sense to
    // another process that does not use this clock.
    test::FixedClock clock{unix_seconds(system_clock())};
    fake_cloud::FakeAuthService::Tokens issued;
    std::mutex hold_mu;
    std::condition_variable changed;
    // Neither flag is set back: once released, later renewals pass straight through, so a test can
    // hold only once.
    bool arrived = false, released = false;
    int arrivals = 0;
};

// Two users of one expiring session at once (the start-up check and the page's first question,
// say): one refresh, nobody signed out. The first refresh is held until the second caller has read
// the expiring session.
TEST_F(RefreshAgainstFakeCloud, ConcurrentCallersShareOneRefresh) {
    hold_refreshes();
    // Both begin as a success without a user, so a thread that got no user is caught by the
    // has_value check below. Each thread writes its own element and needs no lock for it.
    std::vector<Result<std::optional<AuthUser>>> results(2, std::optional<AuthUser>());
    std::thread first([&] { results[0] = ensure_valid_session(clock); });
    EXPECT_TRUE(wait_until_held());
    // Taken while the first caller is stuck at the service and reads nothing, so read number reads
    // + 1 belongs to the second caller.
    const int reads = a.store->reads(kCredentialService, kSessionUser);
    std::thread second([&] { results[1] = ensure_valid_session(clock); });
    EXPECT_TRUE(a.store->wait_for_reads(kCredentialService, kSessionUser, reads + 1,
                                        std::chrono::seconds(10)));
    // Must come after the second caller's read: released earlier, that caller might find the
    // renewed session and prove nothing about sharing.
    release();
    first.join();
    second.join();
    EXPECT_EQ(service->refresh_requests(), 1);
    for (const auto& r : results) {
        ASSERT_TRUE(r.ok()) << r.error();
        ASSERT_TRUE(r.value().has_value());
        EXPECT_EQ(r.value()->uid, issued.sub);
    }
    auto renewed = load_session(clock);
    ASSERT_TRUE(renewed.ok() && renewed.value());
    EXPECT_NE(renewed.value()->refresh_token, issued.refresh_token);

    // The spent refresh token is refused for good.
    service->set_refresh_hold(nullptr);
    // This is what a second refresh would have met: the old token gets invalid_grant, which counts
    // as definitive and would have cleared the session just renewed.
    auto reused = refresh_session(issued.refresh_token, clock);
    ASSERT_FALSE(reused.ok());
    EXPECT_TRUE(reused.error().starts_with("Auth API 错误 [invalid_grant]: ")) << reused.error();
    EXPECT_TRUE(is_definitive_refresh_failure(reused.error()));
}

// The user signs out while a renewal is held at the service: the sign-out does not wait for it,
// and the renewal that lands afterwards does not bring the session back.
TEST_F(RefreshAgainstFakeCloud, SignOutDoesNotWaitForARenewalAndWins) {
    hold_refreshes();
    // The answer is ignored, because only what is left in the store afterwards matters.
    std::thread refresher([&] { (void)ensure_valid_session(clock); });
    EXPECT_TRUE(wait_until_held());
    const auto started = std::chrono::steady_clock::now();
    sign_out();
    // The hold can last 10 seconds, so finishing within 5 shows that the sign-out did not wait for
    // the renewal to end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    release();
    refresher.join();
    // The renewal did reach the service, so the empty store below is not due to a request that was
    // never made.
    EXPECT_EQ(service->refresh_requests(), 1);
    auto stored = load_session(clock);
    ASSERT_TRUE(stored.ok());
    EXPECT_FALSE(stored.value().has_value());
}

}  // namespace
}  // namespace zemlo::auth

namespace zemlo::auth {
namespace {

// Run only as the other process of the test below: renews the stored session as a second copy of
// the program would, and writes what it got to $ZEMLO_TEST_REFRESH_OUT.
TEST(DISABLED_RefreshInAnotherProcess, EnsureValidSession) {
    // The DISABLED_ prefix keeps this out of normal runs; the parent passes both the flag that
    // enables it and this variable.
    const char* out = std::getenv("ZEMLO_TEST_REFRESH_OUT");
    ASSERT_NE(out, nullptr);
    auto store = std::make_shared<MemoryCredentialStore>();
    // The store cannot be opened in this process, so the session has to come from the backup file
    // shared with the parent.
    store->inject({Op::Open, {StoreFailure::Unavailable, "no session bus"}, "", 0, -1});
    set_credential_store(store);
    auto user = ensure_valid_session();
    // Writes one of three forms, "error ...", "user <uid>" or "none". The temporary stream is
    // closed at the end of the statement, so the text is complete before the process ends.
    std::ofstream(out) << (!user.ok()     ? "error " + user.error()
                           : user.value() ? "user " + user.value()->uid
                                          : std::string("none"));
}

// Runs copies of this test program beside the test itself. They share its files and the held
// service, and report back through one output file each.
class TwoProcesses : public RefreshAgainstFakeCloud {
protected:
    // Starts this test program as the process above, over this test's data folder and service.
    pid_t start_other(const std::string& name) {
        const std::string out = (a.root / name).string();
        // The environment is copied as the fixture left it, which carries the service address
        // along. GTEST_ variables are dropped, because a filter, shard or output setting of the
        // parent run would also steer the child.
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string_view(*e).starts_with("GTEST_")) env_text.emplace_back(*e);
        env_text.push_back("ZEMLO_TEST_REFRESH_OUT=" + out);
        std::vector<std::string> args = {"zemlo_tests", "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=DISABLED_RefreshInAnotherProcess.*"};
        // The pointers lead into the strings themselves, so args and env_text must stay unchanged
        // until the spawn is done. The closing null is how posix_spawn finds the end of each list.
        const auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> p;
            for (auto& t : texts) p.push_back(t.data());
            p.push_back(nullptr);
            return p;
        };
        auto argv = pointers(args);
        auto envp = pointers(env_text);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = out + ".log";
        // Actions are carried out in the order added: standard output is opened on the log first,
        // and standard error is then made a copy of it, so both end up in one file.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        // Starts the very program now running, wherever it lies; the name in args is only what the
        // child sees as argv[0].
        EXPECT_EQ(
            ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    std::string result_of(pid_t pid, const std::string& name) {
        // The process must have ended before its file is read, or the text could be incomplete.
        // Waiting also reaps it, so call this once for each process.
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream in(a.root / name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty file means the child stopped before writing its answer, so its log is put into
        // the failure message.
        if (text.empty()) {
            std::ifstream log(a.root / (name + ".log"));
            ADD_FAILURE() << name << " wrote nothing: " << log.rdbuf();
        }
        return text;
    }
    // Whether process `pid` waits for an flock (as /proc/locks shows a blocked lock).
    static bool waits_for_a_lock(pid_t pid) {
        std::ifstream locks("/proc/locks");
        std::string line;
        // A blocked request is marked "->" in its line. The pid is searched with a space on either
        // side, so 12 does not match 123.
        while (std::getline(locks, line))
            if (line.find("-> FLOCK") != std::string::npos &&
                line.find(" " + std::to_string(pid) + " ") != std::string::npos)
                return true;
        return false;
    }
};

// Two processes over one backup file (two copies of the program after a failed hand-over, or the
// program and zemlo-cli) that both find the session expiring: one renews it while the other waits,
// then uses the renewed session. The spent refresh token is never sent again, so nobody is signed
// out and nobody is told the session was lost.
TEST_F(TwoProcesses, ShareOneRefreshOfTheStoredSession) {
    // SetUp saved into a store in this process's memory, which the others cannot see. With the
    // store out of reach, saving again puts the session into the backup file.
    a.fail(Op::Open, StoreFailure::Unavailable);
    ASSERT_TRUE(save_session({issued.access_token, issued.refresh_token, unix_seconds(clock) + 100,
                              unix_seconds(clock) + 1000, issued.sub, "a@b.c"})
                    .ok());
    // Done before either process starts, so creating the id is no part of what they compete over.
    ASSERT_TRUE(get_or_create_device_id().ok());
    hold_refreshes();

    const pid_t first = start_other("first");
    // The first is now at the service with its renewal pending, so the second starts into a known
    // situation.
    ASSERT_TRUE(wait_until_held());
    const pid_t second = start_other("second");
    // The second waits for the first's renewal (or, were there no lock, sends its own).
    bool waiting = false;
    // Polls up to 1000 times with pauses of up to 10 ms, about 10 seconds. It stops as soon as the
    // second is blocked, or when a second renewal arrives, which shows that no lock held it back.
    for (int i = 0; i < 1000 && !waiting; ++i) {
        waiting = waits_for_a_lock(second);
        std::unique_lock lock(hold_mu);
        if (arrivals > 1) break;
        changed.wait_for(lock, std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting);
    // Has to precede result_of(), which waits for a process that is itself waiting for this
    // release.
    release();

    EXPECT_EQ(result_of(first, "first"), "user " + issued.sub);
    EXPECT_EQ(result_of(second, "second"), "user " + issued.sub);
    EXPECT_EQ(service->refresh_requests(), 1);
    auto stored = load_session(clock);
    ASSERT_TRUE(stored.ok() && stored.value()) << (stored.ok() ? "none" : stored.error());
    EXPECT_NE(stored.value()->refresh_token, issued.refresh_token);
    // Asks the service whose token was stored, so the record left behind is one it really issued
    // to this user.
    EXPECT_EQ(service->user_of_token(stored.value()->access_token), issued.sub);
}

}  // namespace
}  // namespace zemlo::auth
