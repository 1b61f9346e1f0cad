/*
 * Pins down how the dispatcher routes a command name, checks its arguments and reports failure.
 * The tests send calls either straight to invoke_handler, through handled, or through the
 * fixture's invoke, which yields the answer as the caller would see it. The name tables drive the
 * routing test, the case tables compare answers and errors as exact text, and the last test swaps
 * in a clock and a synthesis function that throw. Environment variables and those two hooks
 * outlive a single test, so each change to the hooks and addresses is undone.
 */
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "commands/tts.h"
#include "commands/window_env.h"
#include "core/clock.h"
#include "support/invoke_fixture.h"
#include "support/scoped_env.h"

namespace zemlo {
namespace {

// Commands that reach outside services meet a closed loopback port instead.
class DispatcherTest : public test::InvokeFixture {
protected:
    // The proxy variables are removed because a proxy could otherwise receive the calls in place
    // of the closed port. The addresses are overwritten even if the shell already set them.
    void SetUp() override {
        for (const char* name :
             {"CLOUDBASE_FUNCTION_BASE_URL", "CLOUDBASE_AUTH_BASE_URL", "CLOUDBASE_REST_BASE_URL"})
            setenv(name, "http://127.0.0.1:9", 1);
        unsetenv("http_proxy");
        unsetenv("https_proxy");
    }
    // Removes the addresses so that later tests in the same process do not inherit them.
    void TearDown() override {
        for (const char* name :
             {"CLOUDBASE_FUNCTION_BASE_URL", "CLOUDBASE_AUTH_BASE_URL", "CLOUDBASE_REST_BASE_URL"})
            unsetenv(name);
    }
};

// The whole command interface; names whose families have not landed yet answer "not found".
const std::vector<std::string> kAllCommands = {"get_news",
                                               "get_memos",
                                               "memo_list",
                                               "speak_url",
                                               "auth_logout",
                                               "create_memo",
                                               "delete_memo",
                                               "preload_tts",
                                               "preload_url",
                                               "update_memo",
                                               "window_rest",
                                               "chat_with_ai",
                                               "explain_news",
                                               "manage_goals",
                                               "speak_cached",
                                               "window_float",
                                               "check_website",
                                               "get_bookmarks",
                                               "settings_ping",
                                               "stop_speaking",
                                               "manage_reviews",
                                               "get_news_detail",
                                               "log_user_action",
                                               "proxy_get_usage",
                                               "search_websites",
                                               "toggle_bookmark",
                                               "window_set_mode",
                                               "auth_get_session",
                                               "get_user_profile",
                                               "stop_voice_input",
                                               "user_website_api",
                                               "content_list_news",
                                               "manage_countdowns",
                                               "start_voice_input",
                                               "translate_article",
                                               "window_ready_show",
                                               "ai_search_external",
                                               "ai_search_internal",
                                               "coach_review_value",
                                               "window_steal_focus",
                                               "recommend_resources",
                                               "update_user_profile",
                                               "auth_send_email_code",
                                               "coach_challenge_goal",
                                               "list_website_recents",
                                               "window_is_foreground",
                                               "auth_get_current_user",
                                               "content_list_websites",
                                               "get_newspaper_edition",
                                               "upsert_website_recent",
                                               "auth_verify_email_code",
                                               "list_installed_browsers",
                                               "list_website_categories",
                                               "window_clear_float_guard"};

// Names from kAllCommands that the dispatcher must accept; one left out of this set is expected to
// be refused. Both tables now hold the same 54 names, so a new command has to be entered in both,
// and the count in the test raised.
const std::set<std::string> kLanded = {"memo_list",
                                       "settings_ping",
                                       "proxy_get_usage",
                                       "window_set_mode",
                                       "content_list_news",
                                       "ai_search_external",
                                       "ai_search_internal",
                                       "content_list_websites",
                                       "window_rest",
                                       "window_float",
                                       "window_ready_show",
                                       "window_steal_focus",
                                       "window_is_foreground",
                                       "list_installed_browsers",
                                       "window_clear_float_guard",
                                       "auth_send_email_code",
                                       "auth_verify_email_code",
                                       "auth_get_current_user",
                                       "auth_get_session",
                                       "auth_logout",
                                       "chat_with_ai",
                                       "recommend_resources",
                                       "explain_news",
                                       "translate_article",
                                       "get_newspaper_edition",
                                       "get_news_detail",
                                       "get_news",
                                       "start_voice_input",
                                       "stop_voice_input",
                                       "get_memos",
                                       "create_memo",
                                       "update_memo",
                                       "delete_memo",
                                       "manage_goals",
                                       "manage_reviews",
                                       "manage_countdowns",
                                       "coach_review_value",
                                       "coach_challenge_goal",
                                       "list_website_categories",
                                       "list_website_recents",
                                       "upsert_website_recent",
                                       "get_bookmarks",
                                       "toggle_bookmark",
                                       "log_user_action",
                                       "get_user_profile",
                                       "update_user_profile",
                                       "user_website_api",
                                       "check_website",
                                       "search_websites",
                                       "speak_url",
                                       "speak_cached",
                                       "preload_url",
                                       "preload_tts",
                                       "stop_speaking"};

// Commands that give a fixed value or echo their arguments. All eight are in kLanded as well, and
// each has at least one exact answer in the byte-exact test below.
const std::set<std::string> kPlaceholders = {
    "memo_list",         "settings_ping",      "proxy_get_usage",    "window_set_mode",
    "content_list_news", "ai_search_external", "ai_search_internal", "content_list_websites"};

// Whether the dispatcher took the call; a taken call is waited for, so no command is still working
// when the test ends.
bool handled(const std::string& name, const shell::AppHandle& app) {
    struct Answer {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
    };
    // Shared with the resolver, which holds its own copy. An answer that arrives after the wait
    // has timed out then still finds a live mutex and flag.
    auto answer = std::make_shared<Answer>();
    shell::InvokeCall call;
    call.app = app;
    call.command = name;
    call.payload = nlohmann::json::object();
    call.resolver = shell::Resolver([answer](bool, std::string) {
        // The flag is set under the mutex, so the waiting thread cannot miss the change between
        // testing the flag and going to sleep.
        std::lock_guard lk(answer->mu);
        answer->done = true;
        answer->cv.notify_all();
    });
    // A refused call returns at once, since waiting for an answer to it could take the full 20
    // seconds.
    if (!invoke_handler(call)) return false;
    // Locked only after invoke_handler has returned. Some commands run on the calling thread and
    // may resolve during that call, and the resolver takes the same mutex, so locking earlier
    // would deadlock.
    std::unique_lock lk(answer->mu);
    // The predicate is tested before sleeping, so an answer that is already there ends the wait
    // immediately. A timeout is recorded as a failure, but the function still returns true,
    // because the call was taken.
    EXPECT_TRUE(answer->cv.wait_for(lk, std::chrono::seconds(20), [&] { return answer->done; }))
        << name;
    return true;
}

TEST_F(DispatcherTest, EveryCommandNameHasItsLengthAndReachesItsHandler) {
    ASSERT_EQ(kAllCommands.size(), 54u);
    // The names run from 8 characters (get_news) to 24 (window_clear_float_guard), and none has
    // exactly 10. A new command outside these limits fails here.
    for (const auto& name : kAllCommands) {
        EXPECT_GE(name.size(), 8u);
        EXPECT_LE(name.size(), 24u);
        EXPECT_NE(name.size(), 10u);
        // Each name is really invoked with an empty argument object. Whether the command then
        // succeeds does not matter, only whether it was taken.
        EXPECT_EQ(handled(name, app), kLanded.count(name) == 1) << name;
    }
}

TEST_F(DispatcherTest, NamesThatMatchNothingAreNotFound) {
    // Near misses of real names: another case, a trailing space, a hyphen, one letter short or one
    // too many. Others probe the lengths, with 7, 25 and 10 characters and the empty name. The
    // entry with an explicit length of 11 holds memo_list, a null character and an x, so a
    // comparison that stopped at the null would wrongly accept it.
    const std::vector<std::string> misses = {
        "Get_news",     "get_news ",          "get-news",      "get_new",
        "settings_pin", "settings_pingg",     "SETTINGS_PING", "",
        "abcdefg",      std::string(25, 'a'), "abcdefghij",    std::string("memo_list\0x", 11),
        "plugin_ping",
    };
    for (const auto& name : misses) {
        EXPECT_FALSE(handled(name, app)) << name;
        // The same name again, this time for the text of the error. The name is repeated in full,
        // embedded null included, and the empty name leaves two spaces in a row.
        auto out = invoke(name);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.payload, "Command " + name + " not found");
    }
}

TEST_F(DispatcherTest, PlaceholdersAnswerByteExact) {
    struct Case {
        std::string command, args, answer;
    };
    // The answers are compared as text, so the order of keys and the lack of spaces count. Unknown
    // arguments are ignored, and strings come back untrimmed: "  padded  " keeps its blanks.
    const std::vector<Case> cases = {
        {"settings_ping", "{}", R"("pong")"},
        {"settings_ping", R"({"unexpected":[1,2]})", R"("pong")"},
        {"proxy_get_usage", "{}", R"({"usedBytes":0,"quotaBytes":0,"status":"offline"})"},
        {"memo_list", R"({"uid":"u1"})", "[]"},
        {"content_list_news", "{}", "[]"},
        {"content_list_websites", R"({"x":1})", "[]"},
        {"window_set_mode", R"({"mode":""})", R"("")"},
        {"window_set_mode", R"({"mode":"  Compact Mode "})", R"("  Compact Mode ")"},
        {"window_set_mode", R"({"mode":"专注模式"})", R"("专注模式")"},
        {"ai_search_internal", R"({"query":"  padded  "})",
         R"({"query":"  padded  ","results":[]})"},
        {"ai_search_internal", R"({"query":""})", R"({"query":"","results":[]})"},
        {"ai_search_external", R"({"engine":"必应","query":"天气"})",
         R"({"engine":"必应","query":"天气","results":[]})"},
    };
    for (const auto& c : cases) {
        auto out = invoke(c.command, c.args);
        EXPECT_TRUE(out.ok) << c.command << " " << out.payload;
        EXPECT_EQ(out.payload, c.answer) << c.command << " " << c.args;
    }
}

TEST_F(DispatcherTest, ArgumentErrorsNameTheFirstBadKeyInParameterOrder) {
    struct Case {
        std::string command, args, error;
    };
    // A missing key and a null value give different errors. For ai_search_external, query is
    // checked before engine: with both missing or both of the wrong type the error names query,
    // and engine is named only once query is valid. Numbers and booleans are quoted in the
    // message, while null and a sequence are named by type alone.
    const std::vector<Case> cases = {
        {"window_set_mode", "{}",
         "invalid args `mode` for command `window_set_mode`: command window_set_mode missing "
         "required key mode"},
        {"window_set_mode", R"({"mode":null})",
         "invalid args `mode` for command `window_set_mode`: invalid type: null, expected a "
         "string"},
        {"window_set_mode", R"({"mode":3})",
         "invalid args `mode` for command `window_set_mode`: invalid type: integer `3`, expected a "
         "string"},
        {"window_set_mode", R"({"mode":true})",
         "invalid args `mode` for command `window_set_mode`: invalid type: boolean `true`, "
         "expected a string"},
        {"ai_search_external", R"({"query":"q"})",
         "invalid args `engine` for command `ai_search_external`: command ai_search_external "
         "missing required key "
         "engine"},
        {"ai_search_external", "{}",
         "invalid args `query` for command `ai_search_external`: command ai_search_external "
         "missing required key "
         "query"},
        {"ai_search_external", R"({"query":1,"engine":2})",
         "invalid args `query` for command `ai_search_external`: invalid type: integer `1`, "
         "expected a string"},
        {"ai_search_internal", R"({"query":["a"]})",
         "invalid args `query` for command `ai_search_internal`: invalid type: sequence, expected "
         "a string"},
    };
    for (const auto& c : cases) {
        auto out = invoke(c.command, c.args);
        EXPECT_FALSE(out.ok) << c.command;
        EXPECT_EQ(out.payload, c.error);
    }
}

TEST_F(DispatcherTest, BytesPayloadIsRefusedForCommandsThatReadKeys) {
    // A bytes payload has no keys to look up, so the error says so and does not call the key
    // missing.
    auto out = invoke_bytes("window_set_mode");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload,
              "invalid args `mode` for command `window_set_mode`: command window_set_mode expected "
              "a value for key "
              "mode but the IPC call used a bytes payload");
    // A command without arguments never reads the payload.
    auto ping = invoke_bytes("settings_ping");
    EXPECT_TRUE(ping.ok);
    EXPECT_EQ(ping.payload, R"("pong")");
}

TEST_F(DispatcherTest, PlaceholdersTouchNoWindow) {
    // Drops what was recorded earlier, so that the check at the end sees only what these commands
    // did. One argument object serves all eight, since it holds each key they read and the extra
    // ones are ignored.
    app->clear_operations();
    for (const auto& name : kPlaceholders)
        (void)invoke(name, R"({"mode":"x","query":"q","engine":"e"})");
    EXPECT_TRUE(app->operations().empty());
}

// Whatever a command body throws rejects that call only: the dispatcher, its worker and every later
// call go on.
class ThrowingClock final : public Clock {
public:
    // Fails a command as soon as it asks for the time.
    std::int64_t now_unix_ms() const override { throw std::bad_alloc(); }
};

Result<std::string> throwing_synthesis(std::string_view) {
    // Thrown as an exception instead of returned as an error Result, to take the path for
    // unexpected failures. The what() text joins "thread start" and the message of the error code
    // with a colon.
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "thread start");
}

TEST_F(DispatcherTest, AThrowingCommandIsRejectedWithItsTextAndTheProgramGoesOn) {
    // Lives on this test's stack while the window environment holds its address, so the
    // environment has to be replaced before the test returns.
    ThrowingClock clock;
    // The third member is given an empty function, so tasks handed to it are dropped and nothing
    // keeps running in the background.
    commands::set_window_env({&clock, &system_sleeper(), [](UniqueFunction<void()>) {}});
    commands::set_synthesis(&throwing_synthesis);
    // The error expected below has to come from the synthesis function, so the cache folder is
    // pointed away from the user's own, where a stored clip could answer first.
    const test::ScopedEnv cache{
        {"ZEMLO_TTS_CACHE_DIR",
         (std::filesystem::temp_directory_path() / "zemlo-no-such-cache").string()}};

    // Rounds two and three show that a throw on either thread leaves the next call able to run and
    // to fail with the same text.
    for (int round = 0; round < 3; ++round) {
        const auto sync = invoke("window_float");  // runs on the calling thread
        EXPECT_FALSE(sync.ok);
        // The payload is the exception's own what() text with nothing added.
        EXPECT_EQ(sync.payload, "std::bad_alloc");
        const auto async = invoke("speak_cached", R"({"text":"你好"})");  // on a worker
        EXPECT_FALSE(async.ok);
        EXPECT_EQ(async.payload, "thread start: Resource temporarily unavailable");
    }
    // After six rejected calls a plain command must still succeed.
    const auto ping = invoke("settings_ping");
    EXPECT_TRUE(ping.ok);
    EXPECT_EQ(ping.payload, R"("pong")");

    // The checks above are EXPECTs, which do not return early, so a failed one still reaches this
    // reset.
    commands::set_synthesis(nullptr);
    // Puts back the system clock and a runner that starts each task on a detached thread. The task
    // is moved into the thread's lambda, which is mutable so that the stored task can be called.
    commands::set_window_env({&system_clock(), &system_sleeper(), [](UniqueFunction<void()> t) {
                                  std::thread([t = std::move(t)]() mutable { t(); }).detach();
                              }});
}

}  // namespace
}  // namespace zemlo
