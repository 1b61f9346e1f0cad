// What the outside services answer reaches the page and the log only as far as it is safe: no
// secret the program holds comes back in an answer, an event or a log line, bodies quoted in
// errors are cut, and every request ends, however slowly its reply drips or however large it grows.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "asr/transcribe.h"
#include "audio/fake_capture.h"
#include "audio/recorder.h"
#include "auth/auth_client.h"
#include "auth/session_store.h"
#include "auth/session_validity.h"
#include "auth/signed_in.h"
#include "cloud/function_client.h"
#include "cloud/rest_client.h"
#include "core/clock.h"
#include "net/http.h"
#include "net/redact.h"
#include "support/auth_env.h"
#include "support/invoke_fixture.h"
#include "support/loopback_env.h"
#include "tts/synthesis.h"
#include "update/manifest.h"

namespace zemlo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::HttpReply;
using test::HttpRequest;

// Planted where the program keeps its secrets: the environment and the stored session. None is
// shaped like a JSON Web Token, so only their exact values can give them away.
const std::string kBearer = "fn/PLANTED+bearer=0001";
// Begins like an encoded JSON object but has no dots, so it lacks the three-part form of a token
// and has to be recognised by value.
const std::string kRestKey = "eyJPLANTEDrestkey" + std::string(80, 'k');
// The slash gives the value a second JSON spelling, "\/", which a search for the plain text alone
// would miss.
const std::string kPublishable = "pk/PLANTED+publishable=0002";
const std::string kDashScope = "sk/PLANTED+dashscope=0003";
const std::string kAsrId = "AKIDPLANTEDid0004";
const std::string kAsrKey = "PLANTED/asr+key=0005";
const std::string kAccess = "at/PLANTED+access=0006";
const std::string kRefresh = "rt/PLANTED+refresh=0007\xC3\xA9";
// Reaches the program as an argument of auth_verify_email_code, not through the environment or the
// session.
const std::string kCode = "PLANTED-code-0008";

// Built on the first call and shared afterwards. The list has to name every planted constant,
// since leaks() looks for nothing else.
const std::vector<std::string>& planted() {
    static const std::vector<std::string> all = {
        kBearer, kRestKey, kPublishable, kDashScope, kAsrId, kAsrKey, kAccess, kRefresh, kCode};
    return all;
}

// Expects a dumped JSON string, which has at least its two quotes; a shorter text would make the
// length wrap around.
std::string unquoted(const std::string& dumped) {
    return dumped.substr(1, dumped.size() - 2);
}

// The insertion moves the slash one place to the right, so the search resumes two places on. In
// "a/b" the slash is found at 1, moves to 2, and the search goes on from 3; resuming at 2 would
// find the same slash forever.
std::string with_escaped_solidus(std::string s) {
    for (std::size_t at = s.find('/'); at != std::string::npos; at = s.find('/', at + 2))
        s.insert(at, "\\");
    return s;
}

// Every way a reply may spell `secret`: as it is, escaped in JSON (also as ASCII, with "/"
// escaped, and twice over).
std::vector<std::string> spellings(const std::string& secret) {
    const std::string plain = unquoted(json(secret).dump());
    // The third argument of dump asks for ASCII output, which changes the text only where a secret
    // has characters beyond ASCII.
    const std::string ascii = unquoted(json(secret).dump(-1, ' ', true));
    // For a secret without special characters several of these forms are equal. That costs a
    // repeated search and nothing more, because leaks() stops at the first match.
    return {secret,
            plain,
            ascii,
            with_escaped_solidus(plain),
            with_escaped_solidus(ascii),
            unquoted(json(plain).dump())};
}

// The planted secrets that `text` gives away, in any spelling.
std::vector<std::string> leaks(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& secret : planted()) {
        for (const std::string& form : spellings(secret)) {
            if (text.find(form) != std::string::npos) {
                found.push_back(secret);
                // Each secret is listed at most once, however many spellings occur. The final
                // comparison in the echo test depends on that.
                break;
            }
        }
    }
    return found;
}

// How the echo server puts what it received into its reply.
enum class Echo {
    Text500,         // the raw request as a plain-text 500
    Json400,         // in every error member of a JSON 400
    Json400Escaped,  // the same, escaped as ASCII with "/" escaped
    Ok200,           // in a 200 reply that does not fit what was asked
};

// The request line, every header and the body, as received; then each text member of a JSON
// body on a line of its own, as a server quotes a value it refuses.
std::string echo_of(const HttpRequest& r) {
    // The body goes in exactly as received, so a secret inside it keeps the escapes the client
    // gave it.
    std::string out = r.method + " " + r.target + "\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\n";
    out += "\n" + r.body + "\n";
    // Parsing without exceptions lets bodies that are no JSON, or empty ones, pass through with no
    // extra lines.
    const json body = json::parse(r.body, nullptr, false);
    if (body.is_object()) {
        for (const auto& [name, value] : body.items()) {
            // get returns the decoded value. A body {"code":"a\/b"} therefore adds the line "bad
            // value a/b", so the reply holds both the escaped and the plain form. Only members at
            // the top level are taken.
            if (value.is_string()) out += "bad value " + value.get<std::string>() + "\n";
        }
    }
    return out;
}

HttpReply echo_reply(Echo mode, const HttpRequest& r) {
    const std::string echo = echo_of(r);
    // The same echo stands under several member names and in a nested Response.Error, so whichever
    // of them a client reads its message from, it meets the secrets.
    const json error = {
        {"ok", false},     {"code", "ECHO"},
        {"error", echo},   {"error_description", echo},
        {"message", echo}, {"Response", {{"Error", {{"Code", "ECHO"}, {"Message", echo}}}}}};
    switch (mode) {
        case Echo::Text500:
            return HttpReply::text(500, echo);
        case Echo::Json400:
            return HttpReply::json(400, error.dump());
        case Echo::Json400Escaped:
            // Escaping slashes in the finished JSON keeps it valid, because outside of strings
            // JSON has no slashes. The value parses back to the same echo.
            return HttpReply::json(400, with_escaped_solidus(error.dump(-1, ' ', true)));
        case Echo::Ok200:
            break;
    }
    // Claims success while items holds a string, so clients get past the status check and have to
    // cope with a body of the wrong form.
    const json odd = {{"ok", true},
                      {"items", echo},
                      {"code", "ECHO"},
                      {"message", echo},
                      {"Response", {{"Error", {{"Code", "ECHO"}, {"Message", echo}}}}}};
    return HttpReply::json(200, odd.dump());
}

// Every service on one loopback echo server (TLS and plain on one port), the secrets planted.
class EchoWorld {
public:
    // The settings come from a callback because the addresses contain the server's port, which is
    // not known until the server exists. The three CloudBase addresses use its base URL, while the
    // speech hosts are given without a scheme.
    EchoWorld()
        : env_("zemlo-echo",
               [](const test::FakeHttpServer& server, const std::filesystem::path& tmp) {
                   const std::string base = server.base_url();
                   return test::LoopbackEnv::Settings{
                       {"CLOUDBASE_FUNCTION_BASE_URL", base},
                       {"CLOUDBASE_AUTH_BASE_URL", base},
                       {"CLOUDBASE_REST_BASE_URL", base},
                       {"CLOUDBASE_HTTP_ACCESS_TOKEN", kBearer},
                       {"CLOUDBASE_APIKEY", kRestKey},
                       {"CLOUDBASE_PUBLISHABLE_KEY", kPublishable},
                       {"DASHSCOPE_API_KEY", kDashScope},
                       {"DASHSCOPE_TTS_WORKSPACE_ID", std::nullopt},
                       {"ZEMLO_TTS_HOST", "localhost:" + std::to_string(server.port())},
                       {"ZEMLO_TTS_CACHE_DIR", (tmp / "tts").string()},
                       {"ZEMLO_ASR_HOST", server.host()},
                       {"TENCENT_SECRET_ID", kAsrId},
                       {"TENCENT_SECRET_KEY", kAsrKey},
                       {"TMPDIR", tmp.string()}};
               }) {}

    test::FakeHttpServer& server() { return env_.server(); }
    // The path has to begin with a slash, as it is appended directly to the port.
    std::string tls_url(std::string_view path) {
        return "https://localhost:" + std::to_string(server().port()) + std::string(path);
    }

    // The reset comes first so that the handler is installed on a fresh server. The handler takes
    // mode by value because it runs long after this call has returned.
    void echo(Echo mode) {
        server().reset();
        server().set_default_handler([mode](const HttpRequest& r) { return echo_reply(mode, r); });
    }

    // Everything the server received, as one text.
    std::string received() const {
        // Uses the same rendering as the replies, so leaks() can find a secret in it whether the
        // request carried it in a header, in the target or in the body.
        std::string all;
        for (const HttpRequest& r : env_.server().requests()) all += echo_of(r);
        return all;
    }

private:
    test::LoopbackEnv env_;
};

// A session of the planted tokens, valid for an hour or about to need renewal.
void store_session(bool expiring) {
    // The expiry times are computed from the system clock, since the session has to be current at
    // the moment the commands run.
    const std::int64_t now = auth::unix_seconds(system_clock());
    auth::StoredSession session;
    session.access_token = kAccess;
    session.refresh_token = kRefresh;
    // Ten seconds of remaining life counts as about to expire and leads to a renewal, which is
    // when the refresh token is sent. An hour leaves the access token in use.
    session.expires_at = now + (expiring ? 10 : 3600);
    session.refresh_expires_at = now + 86400;
    // Has to equal the uid in the arguments of outside_calls, so that the calls are made for the
    // signed-in user.
    session.uid = "u-echo";
    session.email = "echo@example.com";
    // A failed assertion returns from this helper only, not from the calling test, though the test
    // is still marked as failed.
    ASSERT_TRUE(auth::save_session(session).ok());
}

// The arguments are JSON text, handed to invoke as they stand.
struct Call {
    std::string command;
    std::string args;
};

// Every command that reaches an outside service, with arguments that get it there.
std::vector<Call> outside_calls(const std::string& audio_url) {
    // A bare member without the enclosing braces, which is why the entries using it add the
    // closing brace themselves.
    const std::string site = R"("website":{"url":"https://a.example","name":"a"})";
    // preload_tts has to stay last: run_all starts waiting for its event as soon as the loop is
    // over. stop_voice_input needs a running recording, which run_all provides just before that
    // call.
    return {
        {"get_news", R"({"uid":"u-echo"})"},
        {"get_news_detail", R"({"id":"n1"})"},
        {"get_newspaper_edition", "{}"},
        {"translate_article", R"({"id":"n1"})"},
        {"explain_news", R"({"id":"n1","uid":"u-echo"})"},
        {"recommend_resources", R"({"uid":"u-echo"})"},
        {"chat_with_ai", R"({"uid":"u-echo","messages":[{"role":"user","content":"hi"}]})"},
        {"get_memos", R"({"uid":"u-echo"})"},
        {"create_memo", R"({"uid":"u-echo","content":"c","intentType":"note"})"},
        {"update_memo", R"({"uid":"u-echo","id":"m1"})"},
        {"delete_memo", R"({"uid":"u-echo","id":"m1"})"},
        {"manage_goals", R"({"uid":"u-echo","action":"list"})"},
        {"manage_reviews", R"({"uid":"u-echo","action":"list"})"},
        {"manage_countdowns", R"({"uid":"u-echo","action":"list"})"},
        {"coach_review_value", R"({"uid":"u-echo"})"},
        {"coach_challenge_goal", R"({"uid":"u-echo"})"},
        {"list_website_categories", "{}"},
        {"list_website_recents", R"({"uid":"u-echo"})"},
        {"upsert_website_recent", R"({"uid":"u-echo",)" + site + "}"},
        {"get_bookmarks", R"({"uid":"u-echo"})"},
        {"toggle_bookmark", R"({"uid":"u-echo",)" + site + "}"},
        {"log_user_action", R"({"uid":"u-echo","action":"open"})"},
        {"get_user_profile", R"({"uid":"u-echo"})"},
        {"update_user_profile", R"({"uid":"u-echo"})"},
        {"user_website_api", R"({"action":"localList"})"},
        {"check_website", R"({"url":"https://a.example"})"},
        {"search_websites", R"({"query":"q","uid":"u-echo"})"},
        {"auth_send_email_code", R"({"email":"a@b.c"})"},
        {"auth_verify_email_code",
         R"({"verificationId":"v1","code":")" + kCode + R"(","email":"a@b.c"})"},
        {"auth_get_current_user", "{}"},
        {"auth_get_session", "{}"},
        {"speak_cached", R"({"text":"你好"})"},
        {"speak_url", R"({"url":")" + audio_url + R"("})"},
        {"preload_url", R"({"url":")" + audio_url + R"("})"},
        {"stop_voice_input", "{}"},
        {"preload_tts", R"({"text":"再见"})"},
    };
}

class EchoTest : public test::InvokeFixture {
protected:
    // The uid source and the capture host are installed globally, so the destructor has to take
    // them out again for the tests that follow.
    EchoTest() {
        a.store->put(auth::kCredentialService, auth::kDeviceIdUser, "device-1");
        auth::install_signed_in_uid_source();
        audio::install_capture_host(capture);
    }
    // The recorder is asked to stop while the capture host is still installed, and only then is
    // the host removed. The result is ignored because there may be no recording left to stop.
    ~EchoTest() override {
        (void)audio::request_stop(audio::RECORDER_COMMANDS.get().value());
        audio::install_capture_host(nullptr);
        auth::set_signed_in_uid_source(nullptr);
    }

    // A running recording for stop_voice_input to send.
    void record() {
        // The script is set before the start, so the recording opens with this format. Samples can
        // be delivered only once it runs, and the assertion on deliver makes sure that they
        // arrived.
        audio::FakeCaptureHost::Script s;
        s.config = audio::InputConfig{16000, 1, audio::SampleFormat::I16};
        capture->set_script(s);
        ASSERT_TRUE(audio::start_recording().ok());
        ASSERT_TRUE(capture->deliver(std::vector<std::int16_t>{1, -2, 3, 400, -500}));
    }

    // Runs every outside call and gives all that the page and the log saw.
    std::string run_all() {
        std::string seen;
        // Events pile up over the rounds of a test, so this index separates those of the current
        // run from earlier ones.
        const std::size_t events_before = app->emitted().size();
        // The calls append their answers to seen while the lambda runs. The captured log is
        // appended after it has returned, so neither overwrites the other.
        seen += test::stderr_of([&] {
            for (const Call& c : outside_calls(world.tls_url("/audio/a.mp3?sig=S1GNED"))) {
                // Recording starts immediately before the command that ends it, so no other call
                // runs while it is active.
                if (c.command == "stop_voice_input") record();
                const auto out = invoke(c.command, c.args);
                // The payload is kept for successes and failures alike, because a secret could
                // come back in either.
                seen += c.command + " -> " + out.payload + "\n";
            }
            // preload_tts answers at once; its outcome comes later as an event.
            for (int i = 0; i < 1000 && app->emitted().size() == events_before; ++i)
                std::this_thread::sleep_for(10ms);
        });
        // Taken as one copy after the wait of at most 1000 times 10 ms, about ten seconds.
        const auto events = app->emitted();
        // Without a new event the leak check would pass over the preload outcome without having
        // seen it, so its absence is a failure.
        EXPECT_GT(events.size(), events_before);
        for (std::size_t i = events_before; i < events.size(); ++i)
            seen += events[i].first + " " + events[i].second.dump() + "\n";
        return seen;
    }

    // The destructor body runs before these members are destroyed, so the global hooks are gone by
    // the time the objects behind them go away.
    test::AuthEnv a;
    EchoWorld world;
    std::shared_ptr<audio::FakeCaptureHost> capture = std::make_shared<audio::FakeCaptureHost>();
};

// Runs the whole command list eight times, for two session states and four ways of echoing.
TEST_F(EchoTest, NoPlantedSecretComesBackInAnAnswerAnEventOrTheLog) {
    std::string received;
    for (const bool expiring : {false, true}) {
        for (const Echo mode : {Echo::Text500, Echo::Json400, Echo::Json400Escaped, Echo::Ok200}) {
            SCOPED_TRACE(testing::Message()
                         << "expiring " << expiring << ", echo " << static_cast<int>(mode));
            // Stored anew in each round, because the sign-in commands and renewals of the round
            // before may have changed the session.
            store_session(expiring);
            world.echo(mode);
            const std::string seen = run_all();
            // Comparing with an empty list, rather than testing for emptiness, makes a failure
            // name the secrets that got out.
            EXPECT_EQ(leaks(seen), std::vector<std::string>{}) << seen;
            // Signed audio links carry their keys in the query.
            EXPECT_EQ(seen.find("S1GNED"), std::string::npos) << seen;
            // Collected within the round, since the next call of echo() resets the server.
            received += world.received();
        }
    }
    // The echo had them all to give away, but the speech-recognition key, which is never sent.
    std::vector<std::string> sent = leaks(received);
    // Had the speech-recognition key been received after all, it would now stand in the list twice
    // and the comparison would fail. The same comparison fails if any other secret was never sent,
    // which would make the checks above meaningless for it.
    sent.push_back(kAsrKey);
    // Both lists are sorted because the key was appended at the end here but stands elsewhere in
    // planted().
    std::sort(sent.begin(), sent.end());
    std::vector<std::string> all = planted();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sent, all);
}

// ---- every request ends; replies are cut off while they arrive --------------------------------

// The cloud function, database, sign-in and speech-recognition clients, all on one loopback fake:
// the first three read the path "/x", speech recognition "/".
class ClientsTest : public ::testing::Test {
protected:
    // Gives clients with different reply types one signature, so that the tests can loop over
    // them.
    struct Client {
        std::string name;
        std::function<Result<std::string>()> call;
    };

    // The members are initialised before this body runs, so the temporary directory and the path
    // in wav_ exist already.
    ClientsTest() {
        std::ofstream(wav_, std::ios::binary) << "RIFF, enough of a recording to send";
    }

    std::vector<Client> clients() {
        // The reply types differ, so success shrinks to a fixed word and only the error text is
        // carried over. The tests here expect errors throughout.
        const auto text_of = [](auto reply) -> Result<std::string> {
            if (!reply.ok()) return reply.take_error();
            return std::string("answered");
        };
        // The order is fixed: the tests match their expected messages to it by index. The last
        // entry refers to members of the fixture and must not outlive it.
        return {
            {"function", [=] { return text_of(cloud::post_cloud_function("x", {})); }},
            {"database", [=] { return text_of(cloud::rest_fetch("x", {})); }},
            {"sign-in", [=] { return text_of(auth::post_json("/x", {}, {})); }},
            {"speech recognition", [this] { return asr::transcribe(wav_, clock_); }},
        };
    }

    // Every client's path answered with `reply`.
    void reply_everywhere(const HttpReply& reply) {
        // Resetting first drops what an earlier shape left behind, so both paths answer with the
        // new reply alone.
        env_.server().reset();
        env_.server().reply("/x", reply);
        env_.server().reply("/", reply);
    }

    // Declared before wav_, whose initial value asks this member for its temporary directory.
    test::LoopbackEnv env_{
        "zemlo-clients", [](const test::FakeHttpServer& server, const std::filesystem::path&) {
            const std::string base = server.base_url();
            return test::LoopbackEnv::Settings{{"CLOUDBASE_FUNCTION_BASE_URL", base},
                                               {"CLOUDBASE_AUTH_BASE_URL", base},
                                               {"CLOUDBASE_REST_BASE_URL", base},
                                               {"CLOUDBASE_HTTP_ACCESS_TOKEN", std::nullopt},
                                               {"CLOUDBASE_APIKEY", kRestKey},
                                               {"ZEMLO_ASR_HOST", server.host()},
                                               {"TENCENT_SECRET_ID", kAsrId},
                                               {"TENCENT_SECRET_KEY", kAsrKey}};
        }};
    std::string wav_ = (env_.tmp() / "voice.wav").string();
    // Gives transcription the same time on every run.
    test::FixedClock clock_{1'735'774'200};
};

// The overall limit lowered for one test.
class OverallLimit {
public:
    // The old limit is read in the initialiser list, before the body replaces it.
    explicit OverallLimit(std::chrono::milliseconds limit) : old_(net::default_overall_limit()) {
        net::set_default_overall_limit(limit);
    }
    // Restoring in the destructor also covers a test that an assertion ends early; otherwise the
    // low limit would reach later tests.
    ~OverallLimit() { net::set_default_overall_limit(old_); }
    // A copy would restore the limit a second time, possibly over a newer value.
    OverallLimit(const OverallLimit&) = delete;
    OverallLimit& operator=(const OverallLimit&) = delete;

private:
    std::chrono::milliseconds old_;
};

TEST_F(ClientsTest, ARequestEndsWithinItsOverallLimitWhileItsReplyTrickles) {
    const OverallLimit limit(250ms);
    // A byte every 50 ms never lets the no-progress limit fire.
    HttpReply drip = HttpReply::json(200, std::string(200, ' ') + "{}");
    // The reply has 202 bytes, so at this pace it would take about ten seconds, well past the five
    // allowed below.
    drip.drip = 50ms;
    HttpReply late = HttpReply::json(200, "{}");
    // Nothing arrives before the limit, so the failure belongs to sending the request. The
    // dripping reply has begun by then and fails while its body is read, which is why the two
    // shapes expect different messages.
    late.delay = 20s;
    struct Shape {
        HttpReply reply;
        std::vector<std::string> frames;  // per client, in the order of clients()
    };
    // The expected texts end where the cause begins. The loop looks for "timed out" separately, so
    // the rest of the wording may vary.
    const std::vector<Shape> shapes = {
        {drip,
         {"读取云函数响应失败 (x): error reading response body: ",
          "读取 PostgREST 响应失败 (x): error reading response body: ",
          "读取 Auth 响应失败 (/x): error reading response body: ",
          "读取 ASR 响应失败: error reading response body: "}},
        {late,
         {"云函数请求失败 (x): error sending request: ",
          "PostgREST 请求失败 (x): error sending request: ",
          "Auth 请求失败 (/x): error sending request: ",
          "ASR HTTP 请求失败: error sending request: "}},
    };
    for (const Shape& shape : shapes) {
        reply_everywhere(shape.reply);
        const auto all = clients();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The clock runs around a single client, so a slow one cannot hide behind the others.
            const auto started = std::chrono::steady_clock::now();
            Result<std::string> out = make_error("");
            (void)test::stderr_of([&] { out = all[i].call(); });
            const auto took = std::chrono::steady_clock::now() - started;
            ASSERT_FALSE(out.ok()) << all[i].name;
            EXPECT_TRUE(out.error().starts_with(shape.frames[i])) << out.error();
            EXPECT_NE(out.error().find("timed out"), std::string::npos) << out.error();
            // Five seconds is far above the 250 ms limit, to allow for a slow machine, but below
            // what either reply would need to complete.
            EXPECT_LT(took, 5s) << all[i].name;
        }
    }
}

TEST_F(ClientsTest, LargeRepliesAreCutOffAndLongBodiesQuotedShort) {
    // 40 MiB, or 41,943,040 bytes, which is beyond the limit of every client here.
    const std::string huge(std::size_t{40} << 20, 'x');
    // Speech recognition has a limit and a message of its own: 4,194,304 bytes is 4 MiB. The
    // entries follow the order of clients().
    const std::vector<std::string> too_large = {
        "读取云函数响应失败 (x): error reading response body: response too large",
        "读取 PostgREST 响应失败 (x): error reading response body: response too large",
        "读取 Auth 响应失败 (/x): error reading response body: response too large",
        "读取 ASR 响应失败: the reply is larger than 4194304 bytes"};
    reply_everywhere(HttpReply::text(200, huge));
    const auto all = clients();
    for (std::size_t i = 0; i < all.size(); ++i) {
        Result<std::string> out = make_error("");
        (void)test::stderr_of([&] { out = all[i].call(); });
        ASSERT_FALSE(out.ok()) << all[i].name;
        // The full text is compared, so no part of the oversized body may follow the message.
        EXPECT_EQ(out.error(), too_large[i]);
    }

    // Under the limits, an error body of 3 MB stands in the answer and the log cut short.
    reply_everywhere(HttpReply::text(500, std::string(std::size_t{3} << 20, 'y')));
    // 3 MiB is 3,145,728 bytes, under the 4 MiB of speech recognition, so the body is read
    // completely and it is the quoting that shortens it.
    for (const Client& client : clients()) {
        Result<std::string> out = make_error("");
        const std::string log = test::stderr_of([&] { out = client.call(); });
        ASSERT_FALSE(out.ok()) << client.name;
        // Three times the quote length leaves room for the words around the quote, yet is tiny
        // beside the body.
        EXPECT_LT(out.error().size(), 3 * net::kMaxQuotedChars) << client.name;
        // Asks for the full permitted length followed by the ellipsis, so a quote cut too early
        // fails as well.
        EXPECT_NE(out.error().find(std::string(net::kMaxQuotedChars, 'y') + "…"), std::string::npos)
            << client.name;
        // The log may hold more than the answer, for example several lines, but still nothing near
        // the size of the body.
        EXPECT_LT(log.size(), 8 * net::kMaxQuotedChars) << client.name;
    }
}

// ---- the quoting rules themselves ---------------------------------------------------------------

TEST(Quoting, EverySpellingOfASecretIsHiddenAndNothingElse) {
    // The secrets are drawn from the request itself: from its headers and from the members of its
    // JSON body.
    net::Request sent;
    sent.headers = {{"Authorization", "Bearer tok/en+1"},
                    {"x-api-key", "key-2222"},
                    {"Content-Type", "application/json"},
                    {"x-device-id", "device-3333"}};
    sent.body = R"({"refresh_token":"r\u00e9fresh-4444","uid":"user-5555","password":"12"})";
    const net::SecretValues secrets = net::SecretValues::of(sent);
    struct Case {
        std::string in, out;
    };
    // The token is hidden with and without its Bearer prefix, while device id, uid and content
    // type stay readable. The password "12" is left alone, as hiding so short a value would also
    // tear up "1212". One literal is split because the f of "fresh" is a hexadecimal digit and
    // would be drawn into the escape \xA9.
    const std::vector<Case> cases = {
        {"Bearer tok/en+1 and tok/en+1", "[redacted] and [redacted]"},
        {R"({"a":"tok\/en+1"})", R"({"a":"[redacted]"})"},
        {"key-2222 device-3333 user-5555 application/json",
         "[redacted] device-3333 user-5555 application/json"},
        {"r\xC3\xA9"
         R"(fresh-4444 / r\u00e9fresh-4444 / r\\u00e9fresh-4444)",
         "[redacted] / [redacted] / [redacted]"},
        {"12 and 1212", "12 and 1212"},
    };
    for (const Case& c : cases) EXPECT_EQ(secrets.hide(c.in), c.out) << c.in;
}

TEST(Quoting, AQuoteIsCutWithoutLeavingPartOfASecret) {
    net::SecretValues secrets;
    secrets.add("SECRET-VALUE-0001");
    struct Case {
        std::string name, text, quoted;
    };
    // The secret begins exactly where the quote ends, so the result shows neither a piece of it
    // nor a redaction mark.
    const std::string long_text = std::string(net::kMaxQuotedChars, 'a') + "SECRET-VALUE-0001";
    // The secret straddles the far end of what is read of a long text.
    const std::string straddling = std::string((64u << 10) - 6, 'b') + "SECRET-VALUE-0001tail";
    // "abc" is not among the known secrets and is hidden because of its member name. In the
    // Chinese case three bytes make one character, so one fewer d fits: the limit counts
    // characters, not bytes.
    const std::vector<Case> cases = {
        {"short", "x SECRET-VALUE-0001 y", "x [redacted] y"},
        {"JSON member", R"({"access_token":"abc","n":1})",
         R"({"access_token":"[redacted]","n":1})"},
        {"at the limit", std::string(net::kMaxQuotedChars, 'c'),
         std::string(net::kMaxQuotedChars, 'c')},
        {"past the limit", long_text, std::string(net::kMaxQuotedChars, 'a') + "…"},
        {"Chinese", std::string(3000, 'd').replace(0, 3, "汉"),
         "汉" + std::string(net::kMaxQuotedChars - 1, 'd') + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(net::quote_reply(c.text, secrets), c.quoted) << c.name;

    std::string tail = straddling;
    // The secret starts at 65,530 and the text is cut to 65,535, which leaves the five characters
    // "SECRE" at the end. No search for the whole value would find them, so drop_partial_tail has
    // to remove them.
    tail.resize((64u << 10) - 1);
    secrets.drop_partial_tail(tail);
    EXPECT_EQ(tail, std::string((64u << 10) - 6, 'b'));
    // The full text is quoted as well: the cut through the secret far behind must not change the
    // short quote.
    const std::string quoted = net::quote_reply(straddling, secrets);
    EXPECT_EQ(quoted, std::string(net::kMaxQuotedChars, 'b') + "…");
}

TEST(Quoting, UpdateManifestErrorsQuoteTheReplyShortAndWithoutSecrets) {
    // The secret is planted in the environment, and the reply then repeats it, so hiding it
    // depends on the program knowing its own keys.
    test::LoopbackEnv env("zemlo-manifest",
                          [](const test::FakeHttpServer&, const std::filesystem::path&) {
                              return test::LoopbackEnv::Settings{{"DASHSCOPE_API_KEY", kDashScope}};
                          });
    // The slash in the planted key keeps this from being a valid semantic version, so reading the
    // manifest fails. The 200,000 further characters make the refused value long enough to need
    // cutting.
    const std::string version = "9.9.9-" + kDashScope + std::string(200'000, 'v');
    env.server().reply("/latest.json", HttpReply::json(200, json{{"version", version}}.dump()));
    auto read = update::fetch_manifest(env.server().url("/latest.json"), "0.2.6", "linux-x86_64");
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().starts_with("invalid update manifest from " +
                                         env.server().url("/latest.json") + ": "))
        << read.error().substr(0, 200);
    // The prefix above shows that the error names the address. This check and the next cover the
    // quoted part, which must be both free of the key and short.
    EXPECT_EQ(leaks(read.error()), std::vector<std::string>{});
    EXPECT_LT(read.error().size(), 3 * net::kMaxQuotedChars);
}

}  // namespace
}  // namespace zemlo
