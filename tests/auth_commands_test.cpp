/*
 * Runs the email sign-in commands by name with JSON arguments and compares the exact answer text,
 * the HTTP requests sent and the session left in the credential store. The fixture tests script
 * the server's replies, which lets them reach refusals and malformed answers, while the last test
 * runs the whole flow against a fake service that remembers accounts and codes. The commands learn
 * the server address from an environment variable, so the server must be started and the variable
 * set before a command is invoked. The commands and the assertions share one test store, which is
 * how a test seeds a session and reads back the result.
 */
#include <gtest/gtest.h>

#include "auth/memory_store.h"
#include "auth/session_store.h"
#include "auth_service.h"
#include "fake_cloud.h"
#include "support/auth_env.h"
#include "support/fake_http_server.h"
#include "support/invoke_fixture.h"

namespace zemlo {
namespace {

using auth::MemoryCredentialStore;
using test::HttpReply;

constexpr const char* kSend = "/auth/v1/verification";
constexpr const char* kVerify = "/auth/v1/verification/verify";
constexpr const char* kSignIn = "/auth/v1/signin";
constexpr const char* kSignUp = "/auth/v1/signup";
constexpr const char* kUserMe = "/auth/v1/user/me";

// The subject is spliced into the JSON unescaped, so it must not contain quotes or backslashes.
// The fixed token at-1 is what the verify test later expects in the stored session.
std::string token_reply(const std::string& sub) {
    return R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600,"sub":")" + sub +
           "\"}";
}

// The sign-in commands through the real dispatcher, against scripted replies.
class AuthCommandsTest : public test::InvokeFixture {
protected:
    // The server comes first because its base URL is needed for the environment. Seeding device-1
    // makes the x-device-id header predictable, where a generated id would differ on each run.
    void SetUp() override {
        auto s = test::FakeHttpServer::start();
        ASSERT_TRUE(s.ok()) << s.error();
        server = s.take();
        a.env.set("CLOUDBASE_AUTH_BASE_URL", server->base_url());
        a.store->put(auth::kCredentialService, auth::kDeviceIdUser, "device-1");
        server->reply(kVerify, HttpReply::json(200, R"({"verification_token":"vt-1"})"));
    }

    // Gives nullopt when no session is kept. Callers that dereference the result directly rely on
    // a session having been stored beforehand.
    std::optional<auth::StoredSession> stored() const {
        auto text = a.keychain_session();
        if (!text) return std::nullopt;
        return auth::parse_stored_session(*text).value();
    }

    // Members are destroyed in reverse order, so the server goes away before the environment that
    // points at it.
    test::AuthEnv a;
    std::unique_ptr<test::FakeHttpServer> server;
};

TEST_F(AuthCommandsTest, SendEmailCode) {
    struct Case {
        std::string args;
        std::string reply;
        bool ok;
        std::string answer;
        std::string sent;  // body, when a request is expected
    };
    // The cases fix three rules: the address is trimmed before it is sent, a lone @ is enough to
    // pass the format check, and a reply without is_user becomes null rather than false. Unknown
    // reply fields such as x are dropped, but a missing verification_id is an error that quotes
    // the path and the raw body.
    const std::vector<Case> cases = {
        {R"({"email":"  a@b.c \n"})",
         R"({"verification_id":"v1","expires_in":600,"is_user":true,"x":0})", true,
         R"({"verificationId":"v1","expiresIn":600,"isUser":true})",
         R"({"email":"a@b.c","target":"ANY"})"},
        {R"({"email":"@"})", R"({"verification_id":"v2","expires_in":60})", true,
         R"({"verificationId":"v2","expiresIn":60,"isUser":null})",
         R"({"email":"@","target":"ANY"})"},
        {R"({"email":"x@y"})", R"({"verification_id":"v3","expires_in":60,"is_user":false})", true,
         R"({"verificationId":"v3","expiresIn":60,"isUser":false})",
         R"({"email":"x@y","target":"ANY"})"},
        {R"({"email":"x@y"})", R"({"expires_in":60})", false,
         R"(Auth 响应反序列化失败 (/auth/v1/verification): missing field `verification_id`; body={"expires_in":60})",
         R"({"email":"x@y","target":"ANY"})"},
        {R"({"email":" no-at "})", "", false, "邮箱格式无效", ""},
        {"{}", "", false,
         "invalid args `email` for command `auth_send_email_code`: command auth_send_email_code "
         "missing required key "
         "email",
         ""},
    };
    for (const auto& c : cases) {
        // Starts the request log afresh, so the count of zero or one below belongs to this case
        // alone.
        server->reset();
        if (!c.reply.empty()) server->reply(kSend, HttpReply::json(200, c.reply));
        auto out = invoke("auth_send_email_code", c.args);
        EXPECT_EQ(out.ok, c.ok) << c.args;
        EXPECT_EQ(out.payload, c.answer) << c.args;
        const auto sent = server->requests_to(kSend);
        // Must be a fatal check, since sent[0] is read next and would be out of range if no
        // request had arrived.
        ASSERT_EQ(sent.size(), c.sent.empty() ? 0u : 1u) << c.args;
        if (!c.sent.empty()) {
            EXPECT_EQ(sent[0].body, c.sent);
            EXPECT_EQ(sent[0].header("x-device-id"), "device-1");
        }
    }
}

TEST_F(AuthCommandsTest, VerifyChecksItsArgumentsBeforeSendingAnything) {
    struct Case {
        std::string args, error;
    };
    // The first case breaks two rules at once, a blank code and a bad address, and expects the
    // message about the code, which pins the order of the checks. The last does the same for
    // decoding: the integer code is reported, not the null email.
    const std::vector<Case> cases = {
        {R"({"verificationId":"v","code":"  ","email":"bad"})", "verification_id 与验证码不能为空"},
        {R"({"verificationId":" ","code":"1","email":"a@b"})", "verification_id 与验证码不能为空"},
        {R"({"verificationId":"v","code":"1","email":"bad"})", "邮箱格式无效"},
        {R"({"code":"1","email":"a@b"})",
         "invalid args `verificationId` for command `auth_verify_email_code`: command "
         "auth_verify_email_code "
         "missing required key verificationId"},
        {R"({"verificationId":"v","code":1,"email":null})",
         "invalid args `code` for command `auth_verify_email_code`: invalid type: integer `1`, "
         "expected a string"},
    };
    for (const auto& c : cases) {
        auto out = invoke("auth_verify_email_code", c.args);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.payload, c.error) << c.args;
    }
    // The log is not reset inside the loop, so this one check covers all five rejected calls.
    EXPECT_EQ(server->request_count(), 0u);
}

TEST_F(AuthCommandsTest, VerifySignsInOrElseSignsUp) {
    struct Case {
        std::string name;
        std::optional<HttpReply> sign_in, sign_up, me;
        bool ok;
        std::string answer;
        std::string email;  // stored
    };
    // The uid is taken from user_id in the user reply, then from its sub: u1-me wins over both
    // ignored and the token's u1, and u2-sub wins over u2. If the user request fails, sign-in
    // still succeeds with the typed address, and the uid is unknown when the token names none.
    // Sign-up is tried after a 500 as well as after a 404, and when both are refused the two
    // errors are joined in one message.
    const std::vector<Case> cases = {
        {"known address", HttpReply::json(200, token_reply("u1")), std::nullopt,
         HttpReply::json(200, R"({"sub":"ignored","user_id":"u1-me","email":"Me@B.c"})"), true,
         R"({"uid":"u1-me","email":"Me@B.c","isNewUser":false})", "Me@B.c"},
        {"new address",
         HttpReply::json(404, R"({"error":"not_found","error_description":"user not found"})"),
         HttpReply::json(200, token_reply("u2")),
         HttpReply::json(200, R"({"sub":"u2-sub","email":""})"), true,
         R"({"uid":"u2-sub","email":"a@b.c","isNewUser":true})", "a@b.c"},
        {"user request fails", HttpReply::json(200, token_reply("")), std::nullopt,
         HttpReply::text(500, "down"), true,
         R"({"uid":"unknown","email":"a@b.c","isNewUser":false})", "a@b.c"},
        {"both refused", HttpReply::text(500, "in down"),
         HttpReply::json(409, R"({"error":"already_exists","message":"exists"})"), std::nullopt,
         false,
         "登录失败: Auth API HTTP 500 Internal Server Error: in down；注册失败: Auth API 错误 "
         "[already_exists]: exists",
         ""},
    };
    for (const auto& c : cases) {
        // The verify reply is scripted again after the reset, because every case passes through
        // that step before sign-in.
        server->reset();
        server->reply(kVerify, HttpReply::json(200, R"({"verification_token":"vt-1"})"));
        if (c.sign_in) server->reply(kSignIn, *c.sign_in);
        if (c.sign_up) server->reply(kSignUp, *c.sign_up);
        if (c.me) server->reply(kUserMe, *c.me);
        // Put back for each case, since a successful one overwrites it. Success must replace these
        // old values and failure must leave them untouched.
        a.store->put(
            auth::kCredentialService, auth::kSessionUser,
            R"({"access_token":"old","refresh_token":"old","expires_at":1,"uid":"old","email":""})");

        // All three arguments are padded with spaces; the request bodies checked below carry them
        // trimmed.
        auto out = invoke("auth_verify_email_code",
                          R"({"verificationId":" v1 ","code":" 123456 ","email":" a@b.c "})");
        EXPECT_EQ(out.ok, c.ok) << c.name << ": " << out.payload;
        EXPECT_EQ(out.payload, c.answer) << c.name;
        EXPECT_EQ(server->requests_to(kVerify)[0].body,
                  R"({"verification_id":"v1","verification_code":"123456"})");
        if (c.ok) {
            EXPECT_EQ(stored()->email, c.email) << c.name;
            EXPECT_EQ(stored()->access_token, "at-1") << c.name;
        } else {
            EXPECT_EQ(stored()->uid, "old") << "a failed verification leaves the earlier session";
        }
        // The vt-1 here comes from the verify reply, showing that the token is handed on to
        // sign-up in place of the code the user typed.
        if (c.sign_up) {
            EXPECT_EQ(server->requests_to(kSignUp)[0].body,
                      R"({"email":"a@b.c","verification_token":"vt-1"})");
        }
    }
}

TEST_F(AuthCommandsTest, SessionQuestionsAndSignOut) {
    EXPECT_EQ(invoke("auth_get_current_user").payload, "null");
    EXPECT_EQ(invoke("auth_get_session").payload, "null");
    auto out = invoke("auth_logout");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.payload, "null");

    // Both times are set relative to the current clock and lie in the future, so the result does
    // not depend on when the test runs.
    const auto now = auth::unix_seconds(system_clock());
    ASSERT_TRUE(auth::save_session({"at", "rt", now + 3600, now + 1000, "u1", "a@b.c"}).ok());
    EXPECT_EQ(invoke("auth_get_current_user").payload,
              R"({"uid":"u1","email":"a@b.c","isNewUser":false})");
    // An unknown argument is ignored. The saved session supplies only uid and email here; the
    // occupations and subscription values are filled in by the command.
    EXPECT_EQ(
        invoke("auth_get_session", R"({"ignored":1})").payload,
        R"({"uid":"u1","email":"a@b.c","occupations":[],"subscription":"free","subscriptionExpiry":null})");

    // Signing out never fails: what cannot be cleared is logged.
    a.fail(MemoryCredentialStore::Op::Remove, auth::StoreFailure::Access, "", 1);
    // The injected failure is limited to one use, so this sign-out meets it and still answers
    // null, leaving the log line as the only trace.
    const auto log = test::stderr_of([&] { out = invoke("auth_logout"); });
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.payload, "null");
    EXPECT_NE(log.find("[auth] 删除 Keychain 会话失败: injected access failure\n"),
              std::string::npos)
        << log;
    // With the failure used up, the second sign-out really removes the entry, and the next
    // question finds no user.
    EXPECT_TRUE(invoke("auth_logout").ok);
    EXPECT_EQ(invoke("auth_get_current_user").payload, "null");

    // Unreadable stored text is reported as an error and not passed off as being signed out, which
    // would answer null.
    a.store->put(auth::kCredentialService, auth::kSessionUser, "{");
    out = invoke("auth_get_current_user");
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.payload.starts_with("解析 Keychain 会话失败: ")) << out.payload;
    // Covers the whole test: both questions and the sign-out work from the store without
    // contacting the server.
    EXPECT_EQ(server->request_count(), 0u);
}

// The whole flow against the stateful fake sign-in service.
TEST(AuthFlowAgainstFakeCloud, NewAddressThenKnownAddress) {
    test::AuthEnv a;
    fake_cloud::FakeCloud cloud;
    auto service = fake_cloud::add_auth_service(cloud);
    // The handler holds a reference to cloud, so cloud must outlive the server. Declaring it
    // earlier ensures that, as locals are destroyed in reverse order.
    auto server = test::LoopbackHttpServer::start(
        0, [&](const test::HttpRequest& r) { return cloud.handle(r); });
    ASSERT_TRUE(server.ok()) << server.error();
    a.env.set("CLOUDBASE_AUTH_BASE_URL", server.value()->base_url());

    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    auto invoke = [&](const std::string& cmd, const nlohmann::json& args) {
        return shell::headless::invoke_and_wait(app, host, cmd, InvokePayload(args));
    };

    // The same address goes round twice. The first pass sees isUser false and isNewUser true and
    // creates the account; the second sees the opposite and must get the same uid, user-0001.
    for (const bool is_new : {true, false}) {
        auto sent = invoke("auth_send_email_code", {{"email", "new@x.y"}});
        ASSERT_TRUE(sent.ok) << sent.payload;
        auto answer = nlohmann::json::parse(sent.payload);
        EXPECT_EQ(answer["isUser"], !is_new);

        // A wrong code ends the command at verification, so the error lacks the sign-in and
        // sign-up prefixes. It does not use up the verification id, which the next call sends
        // again with the right code.
        auto wrong = invoke(
            "auth_verify_email_code",
            {{"verificationId", answer["verificationId"]}, {"code", "x"}, {"email", "new@x.y"}});
        EXPECT_EQ(wrong.payload, "Auth API 错误 [invalid_argument]: verification code mismatch");

        auto verified =
            invoke("auth_verify_email_code", {{"verificationId", answer["verificationId"]},
                                              {"code", *service->last_code("new@x.y")},
                                              {"email", "new@x.y"}});
        ASSERT_TRUE(verified.ok) << verified.payload;
        EXPECT_EQ(nlohmann::json::parse(verified.payload)["isNewUser"], is_new);
        // Reads false even in the first pass, where the verify answer just said true: being new is
        // told once and is not remembered with the session.
        EXPECT_EQ(invoke("auth_get_current_user", nlohmann::json::object()).payload,
                  R"({"uid":"user-0001","email":"new@x.y","isNewUser":false})");
    }
}

}  // namespace
}  // namespace zemlo
