/*
 * Exercises the sign-in client from configuration to stored session. Settings come from
 * environment variables with compiled-in defaults, request headers combine a key or access token
 * with the device id from the credential store, and replies arrive from a local fake server.
 * Failures are compared as user-facing text, which must name the stage that failed without showing
 * a credential. The redaction tests cover the two ways of hiding secrets that this text relies on,
 * and the last test turns a token reply into a saved session. AuthEnv supplies the environment,
 * store and clock, so a test sets its variables and stored values before making the call.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "auth/auth_client.h"
#include "auth/auth_config.h"
#include "auth/memory_store.h"
#include "auth/session_store.h"
#include "config/identity.h"
#include "net/redact.h"
#include "support/auth_env.h"
#include "support/fake_http_server.h"
#include "support/raw_server.h"

namespace zemlo::auth {
namespace {

using Op = MemoryCredentialStore::Op;
using net::redact_body;
using net::redact_quoting;
using net::redact_secrets;
using test::AuthEnv;
using test::HttpReply;

// Serves as request path, as the fake server's route and, spelled out, inside the expected error
// texts, which have to change along with it.
constexpr std::string_view kSignIn = "/auth/v1/signin";

// The doubled braces make an object with one pair, not an array; the request test compares its
// serialized text.
nlohmann::ordered_json token_body() {
    return {{"verification_token", "vt"}};
}

// The three settings clean their values differently. The env id and the key are trimmed, and a
// blank env id counts as unset. The base URL only loses trailing slashes and falls back to the
// default if nothing is left.
TEST(AuthConfig, EnvironmentOverridesAndDefaults) {
    AuthEnv a;
    const std::string default_base =
        std::string("https://") + config::kCloudbaseEnvId + config::kCloudbaseAuthHostSuffix;
    // Pins the lengths of the compiled-in values, so one that was cut or padded while being edited
    // is noticed.
    EXPECT_EQ(std::string(config::kCloudbaseEnvId).size(), 31u);
    EXPECT_EQ(std::string(config::kCloudbasePublishableKey).size(), 1186u);
    EXPECT_EQ(cloudbase_env_id(), config::kCloudbaseEnvId);
    EXPECT_EQ(auth_base_url(), default_base);
    EXPECT_EQ(publishable_key(), config::kCloudbasePublishableKey);

    struct Case {
        std::string value, base;
    };
    for (const auto& c : std::vector<Case>{{"https://auth.example///", "https://auth.example"},
                                           {"/", default_base},
                                           {"", default_base},
                                           {" https://auth.example/ ", " https://auth.example/ "},
                                           {" http://x/ /", " http://x/ "}}) {
        a.env.set("CLOUDBASE_AUTH_BASE_URL", c.value);
        EXPECT_EQ(auth_base_url(), c.base) << "[" << c.value << "]";
    }
    // A lone 0xFF byte is not valid UTF-8, and such a value is treated as if the variable were not
    // set.
    a.env.set("CLOUDBASE_AUTH_BASE_URL", "\xFF");
    EXPECT_EQ(auth_base_url(), default_base);

    a.env.set("CLOUDBASE_ENV_ID", "  env-x  ");
    // Without an override the address is built from the env id, so it now follows the new one.
    a.env.unset("CLOUDBASE_AUTH_BASE_URL");
    EXPECT_EQ(cloudbase_env_id(), "env-x");
    EXPECT_EQ(auth_base_url(), std::string("https://env-x") + config::kCloudbaseAuthHostSuffix);
    a.env.set("CLOUDBASE_ENV_ID", "   ");
    EXPECT_EQ(cloudbase_env_id(), config::kCloudbaseEnvId);
    a.env.set("CLOUDBASE_PUBLISHABLE_KEY", " pk ");
    EXPECT_EQ(publishable_key(), "pk");
}

// The tag is `error`, else `code`, else the status line; the detail is `error_description`, else
// `message`, else the whole body. So 404 with only a message gives "[404 Not Found]: only
// message".
TEST(ApiErrorText, TagAndDetailOrTheWholeBody) {
    struct Case {
        int status;
        std::string body, text;
    };
    // An empty `error` still counts as a tag. A field of the wrong type or a repeated name makes
    // the body unreadable, and the plain HTTP form is used, as it is for a body that is not JSON.
    // An array is read by position. Where the body is quoted it is redacted first, as the last row
    // shows.
    const std::vector<Case> cases = {
        {401, R"({"error":"invalid_grant","error_description":"expired"})",
         "Auth API 错误 [invalid_grant]: expired"},
        {400, R"({"code":"BAD","message":"m","error_description":null})", "Auth API 错误 [BAD]: m"},
        {404, R"({"message":"only message"})", "Auth API 错误 [404 Not Found]: only message"},
        {400, R"({"error":"","extra":1})", R"(Auth API 错误 []: {"error":"","extra":1})"},
        {500, "oops", "Auth API HTTP 500 Internal Server Error: oops"},
        {599, "", "Auth API HTTP 599 <unknown status code>: "},
        {400, R"({"code":7})", R"(Auth API HTTP 400 Bad Request: {"code":7})"},
        {400, R"({"error":"a","error":"b"})",
         R"(Auth API HTTP 400 Bad Request: {"error":"a","error":"b"})"},
        {400, R"(["e","d",null,null])", "Auth API 错误 [e]: d"},
        {400, R"({"error":"x","refresh_token":"rt-secret"})",
         R"(Auth API 错误 [x]: {"error":"x","refresh_token":"[redacted]"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(api_error_text(c.status, c.body), c.text) << c.body;
}

// This form works on plain text, so it also handles JSON quoted inside a string, where the value
// ends at the matching escaped quote. Field names decide what is hidden: verification_code is,
// while code and expires_in stay. A JWT is recognized without a name by its three dotted parts, so
// "eyJ" alone is left. A bare number becomes [redacted] without quotes, unlike in redact_body()
// below.
TEST(Redaction, HidesCredentialsWhereverTheyAreQuoted) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {R"({"access_token": "abc","expires_in":5})",
         R"({"access_token": "[redacted]","expires_in":5})"},
        {R"(string "{\"refresh_token\":\"abc\"}")",
         R"(string "{\"refresh_token\":\"[redacted]\"}")"},
        {R"({"verification_code":"123456","code":"E1"})",
         R"({"verification_code":"[redacted]","code":"E1"})"},
        {"bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1MSJ9.sig!", "bearer [redacted]!"},
        {"nothing secret: eyJ alone", "nothing secret: eyJ alone"},
        // Text that is not JSON: escapes do not end the value, numbers are values too.
        {R"(body={"access_token":"ab\/cd\"ef", "x":1)",
         R"(body={"access_token":"[redacted]", "x":1)"},
        {R"(x "{\"refresh_token\":\"ab\\/c\\\"d\"}" y)",
         R"(x "{\"refresh_token\":\"[redacted]\"}" y)"},
        {R"({"verification_code": 123456, "n": 2)", R"({"verification_code": [redacted], "n": 2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.in), c.out) << c.in;
}

// Bodies are read for what they are: no escape, number, nesting or alias lets a secret through.
TEST(Redaction, BodiesAreRedactedByTheirStructure) {
    // Names the positions of a reply sent as an array. In ["SECRET6","SECRET7",60,"u1"] the first
    // two are tokens and are hidden, while the lifetime and the user id stay.
    constexpr std::string_view kToken[] = {"access_token", "refresh_token", "expires_in", "sub"};
    struct Case {
        const char* name;
        std::string body, out;
        // Must appear nowhere in the result; the first is the value as a reader would quote it.
        std::vector<std::string> hidden;
    };
    const std::vector<Case> cases = {
        {"escaped slash",
         R"({"access_token":"ab\/cdSECRET1","n":1})",
         R"({"access_token":"[redacted]","n":1})",
         {"ab/cdSECRET1", "SECRET1"}},
        {"unicode escapes in name and value",
         R"({"access\u005ftoken":"\u0041SECRET2"})",
         R"({"access\u005ftoken":"[redacted]"})",
         {"ASECRET2", "SECRET2"}},
        {"number",
         R"({"verification_code":123456,"expires_in":60})",
         R"({"verification_code":"[redacted]","expires_in":60})",
         {"123456"}},
        {"nested object",
         R"({"data":{"session":{"refresh_token":{"v":"SECRET3"}}}})",
         R"({"data":{"session":{"refresh_token":"[redacted]"}}})",
         {"SECRET3"}},
        {"array of tokens",
         R"({"tokens": ["SECRET4", "SECRET5"], "ok": true})",
         R"({"tokens": "[redacted]", "ok": true})",
         {"SECRET4", "SECRET5"}},
        {"token reply as an array",
         R"(["SECRET6","SECRET7",60,"u1"])",
         R"(["[redacted]","[redacted]",60,"u1"])",
         {"SECRET6", "SECRET7"}},
        {"JWT in free text",
         R"({"message":"bad eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1In0.c2ln"})",
         R"({"message":"bad [redacted]"})",
         {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1In0.c2ln", "eyJzdWIiOiJ1In0"}},
        {"not JSON",
         R"(<p>{"access_token":"ab\"SECRET8"}</p>)",
         R"(<p>{"access_token":"[redacted]"}</p>)",
         {"SECRET8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = redact_body(c.body, kToken);
        EXPECT_EQ(out, c.out);
        // A reader's message quoting the value is scrubbed as well.
        const std::string quoted =
            redact_quoting("failed near " + c.hidden.front() + "; body=" + out, c.body, kToken);
        // The raw body is passed along with the message because a reader quotes the decoded value:
        // the body holds ab\/cdSECRET1, but the message says ab/cdSECRET1.
        for (const auto& secret : c.hidden) {
            EXPECT_EQ(out.find(secret), std::string::npos) << secret;
            // For the row that is not JSON only the redacted body is checked, not the message
            // quoting its value. The std::string makes this compare text rather than addresses.
            if (c.name != std::string("not JSON")) {
                EXPECT_EQ(quoted.find(secret), std::string::npos) << quoted;
            }
        }
    }
}

// Points the client at a fake server on this machine. Tests set the reply for a route, call the
// client and then inspect what the server received.
class AuthClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = test::FakeHttpServer::start();
        ASSERT_TRUE(s.ok()) << s.error();
        server = s.take();
        // The added slash must be stripped by auth_base_url(); otherwise the request path would
        // begin with two.
        a.env.set("CLOUDBASE_AUTH_BASE_URL", server->base_url() + "/");
        // A device id stored up front gives the x-device-id header a known value.
        a.store->put(kCredentialService, kDeviceIdUser, "device-1");
    }

    // Builds the headers first and passes their error on, so a bad key or device id ends the
    // attempt before a connection is made.
    Result<TokenResponse> sign_in() {
        auto headers = auth_headers();
        if (!headers.ok()) return headers.take_error();
        return post_for_token(kSignIn, headers.value(), token_body());
    }

    AuthEnv a;
    std::unique_ptr<test::FakeHttpServer> server;
};

TEST_F(AuthClientTest, TokenRequestSendsTheHeadersAndReadsTheReply) {
    a.env.set("CLOUDBASE_PUBLISHABLE_KEY", "pk-1");
    // The reply has an unknown field and no `sub`. The first must be ignored and the second read
    // as absent, not as an error.
    server->reply(
        std::string(kSignIn),
        HttpReply::json(200,
                        R"({"access_token":"at","refresh_token":"rt","expires_in":7200,"x":1})"));
    auto token = sign_in();
    ASSERT_TRUE(token.ok()) << token.error();
    EXPECT_EQ(token.value().access_token, "at");
    EXPECT_EQ(token.value().expires_in, 7200);
    EXPECT_EQ(token.value().sub, std::nullopt);

    const auto sent = server->requests_to(kSignIn);
    // One call makes one request; a silent retry would show here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, R"({"verification_token":"vt"})");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    // Nobody is signed in yet, so the publishable key takes the place of an access token.
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer pk-1");
    EXPECT_EQ(sent[0].header("x-device-id"), "device-1");
}

// The text tells the stages apart: no reply at all, a reply that breaks off, a status that reports
// an error, and a body that cannot be read. A redirect is reported as an error status instead of
// being followed, which keeps the credentials from going to another address.
TEST_F(AuthClientTest, EveryFailureHasItsText) {
    struct Case {
        std::string name;
        HttpReply reply;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"dropped", HttpReply::drop(), "Auth 请求失败 (/auth/v1/signin): "},
        {"truncated", HttpReply::truncated(200, std::string(100, 'x'), 10),
         "读取 Auth 响应失败 (/auth/v1/signin): "},
        {"refused",
         HttpReply::json(400, R"({"error":"invalid_argument","error_description":"bad"})"),
         "Auth API 错误 [invalid_argument]: bad"},
        {"redirect not followed", HttpReply::redirect(302, "http://127.0.0.1:1/"),
         "Auth API HTTP 302 Found: "},
        {"reply without refresh_token",
         HttpReply::json(
             200, R"({"access_token":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1In0.","expires_in":60})"),
         "Auth 响应反序列化失败 (/auth/v1/signin): missing field `refresh_token`; "
         R"(body={"access_token":"[redacted]","expires_in":60})"},
        {"not JSON", HttpReply::json(200, "<html>"), "Auth 响应反序列化失败 (/auth/v1/signin): "},
    };
    for (const auto& c : cases) {
        server->reply(std::string(kSignIn), c.reply);
        auto token = sign_in();
        ASSERT_FALSE(token.ok()) << c.name;
        // Only the start is compared, because several of these texts end in wording from the
        // transport or the JSON reader.
        EXPECT_TRUE(token.error().starts_with(c.prefix)) << c.name << ": " << token.error();
        // The reply without refresh_token does carry an access token that starts with "eyJ", and
        // quoting that body must not reveal it.
        EXPECT_EQ(token.error().find("eyJ"), std::string::npos) << token.error();
    }
    // An unsupported scheme fails with the same text as a connection that could not be made.
    a.env.set("CLOUDBASE_AUTH_BASE_URL", "ftp://127.0.0.1");
    auto bad_scheme = sign_in();
    ASSERT_FALSE(bad_scheme.ok());
    EXPECT_TRUE(bad_scheme.error().starts_with("Auth 请求失败 (/auth/v1/signin): "))
        << bad_scheme.error();
}

TEST_F(AuthClientTest, AServerThatGoesQuietEndsTheRequestWithTheTransportText) {
    // Shortens the wait for a server that accepts a request and then says nothing. The limit
    // appears in the expected text as "200 ms", so both must change together.
    test::ScopedStallLimit limit(std::chrono::milliseconds(200));
    auto silent = test::RawServer::silent();
    ASSERT_TRUE(silent.ok()) << silent.error();
    a.env.set("CLOUDBASE_AUTH_BASE_URL", silent.value()->url(""));
    auto token = sign_in();
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.error(),
              "Auth 请求失败 (/auth/v1/signin): error sending request: no data "
              "moved for 200 ms");
}

// Control characters such as a line break cannot go into a header, where they could start a new
// one. Each source of a header value has its own text, and the final count shows that none of
// these calls reached the server.
TEST_F(AuthClientTest, HeaderFailuresSendNothing) {
    a.env.set("CLOUDBASE_PUBLISHABLE_KEY", "pk\x01x");
    auto bad_key = auth_headers();
    ASSERT_FALSE(bad_key.ok());
    EXPECT_EQ(bad_key.error(), "无效的 Publishable Key: failed to parse header value");
    // Makes the key valid again, so the next failure can come only from the device id.
    a.env.unset("CLOUDBASE_PUBLISHABLE_KEY");

    a.store->put(kCredentialService, kDeviceIdUser, "dev\nice");
    auto bad_device = auth_headers();
    ASSERT_FALSE(bad_device.ok());
    EXPECT_EQ(bad_device.error(), "无效的 device-id: failed to parse header value");

    // Now the store itself fails when the device id is opened, which is reported separately from a
    // stored id with bad characters.
    a.fail(Op::Open, StoreFailure::Access, std::string(kDeviceIdUser));
    auto no_device = fetch_user_me("at");
    ASSERT_FALSE(no_device.ok());
    EXPECT_EQ(no_device.error(), "打开 Keychain(device-id) 失败: injected access failure");

    auto bad_token = fetch_user_me("a\rb");
    ASSERT_FALSE(bad_token.ok());
    EXPECT_EQ(bad_token.error(), "无效的 access_token: failed to parse header value");
    EXPECT_EQ(server->request_count(), 0u);
}

// Here the user's access token goes into Authorization, where the sign-in request sends the key. A
// null field in the reply reads as absent, like `user_id` here.
TEST_F(AuthClientTest, UserRequestUsesTheAccessTokenInsteadOfTheKey) {
    server->reply("/auth/v1/user/me",
                  HttpReply::json(200, R"({"sub":"s1","user_id":null,"email":"e@x"})"));
    auto me = fetch_user_me("at-9");
    ASSERT_TRUE(me.ok()) << me.error();
    EXPECT_EQ(me.value().sub, "s1");
    EXPECT_EQ(me.value().user_id, std::nullopt);
    EXPECT_EQ(me.value().email, "e@x");
    const auto sent = server->requests_to("/auth/v1/user/me");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].body, "");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer at-9");
    EXPECT_EQ(sent[0].header("x-device-id"), "device-1");

    // A number where text is expected is an error, not converted. The body is quoted in full since
    // `sub` is not a secret.
    server->reply("/auth/v1/user/me", HttpReply::json(200, R"({"sub":5})"));
    auto bad = fetch_user_me("at-9");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(
        bad.error(),
        R"(Auth 响应反序列化失败 (/auth/v1/user/me): invalid type: integer `5`, expected a string; body={"sub":5})");
}

// Lifetimes below 60 seconds are raised to 60, so 0 and -5 both expire at now + 60 while 61 is
// kept. INT64_MAX must stop at the largest value instead of overflowing when now is added. A
// missing or empty `sub` becomes the uid "unknown".
TEST(SessionFromToken, LifetimeUidAndRefreshWindow) {
    struct Case {
        std::int64_t expires_in;
        std::optional<std::string> sub;
        std::int64_t expires_at;
        std::string uid;
    };
    // Has to equal the time a.clock reports, since the expected expiry is counted from it.
    constexpr std::int64_t now = 1'700'000'000;
    const std::vector<Case> cases = {
        {0, "s1", now + 60, "s1"},
        {-5, "s1", now + 60, "s1"},
        {60, std::nullopt, now + 60, "unknown"},
        {61, "", now + 61, "unknown"},
        {INT64_MAX, "s1", INT64_MAX, "s1"},
    };
    for (const auto& c : cases) {
        // A fresh environment for each row, so the session read back is the one this row saved.
        AuthEnv a;
        auto user = session_from_token({"at", "rt", c.expires_in, c.sub}, "  Mixed@Case ", a.clock);
        ASSERT_TRUE(user.ok()) << user.error();
        EXPECT_EQ(user.value().uid, c.uid);
        EXPECT_EQ(user.value().email, "  Mixed@Case ");
        EXPECT_FALSE(user.value().is_new_user);
        auto stored = parse_stored_session(*a.keychain_session());
        ASSERT_TRUE(stored.ok());
        // The refresh time depends on the clock alone, not on expires_in, and the email is stored
        // with its spaces and capitals unchanged.
        EXPECT_EQ(stored.value(),
                  (StoredSession{"at", "rt", c.expires_at, now + kRefreshWindowSeconds, c.uid,
                                 "  Mixed@Case "}))
            << c.expires_in;
    }
    AuthEnv a;
    // Saving tries the keychain first and a local file second. Without these two variables the
    // file has no place to go, and with the keychain refusing writes both ways fail. The caller
    // then gets an error rather than a session that would be lost.
    a.env.unset("HOME");
    a.env.unset("XDG_DATA_HOME");
    a.fail(Op::Set, StoreFailure::Access);
    auto unsaved = session_from_token({"at", "rt", 60, "s1"}, "e", a.clock);
    ASSERT_FALSE(unsaved.ok());
    EXPECT_EQ(unsaved.error(), "无法持久化登录会话（Keychain 与本地文件均失败）");
}

}  // namespace
}  // namespace zemlo::auth
