/*
 * Fixes how one cloud function call is sent and how each outcome is worded. A call takes its base
 * URL and token from the environment, posts JSON to the base URL plus the function name, and then
 * checks status, JSON syntax, the optional "body" wrapper, the "ok" flag and the record, in that
 * order. The first check that fails decides the error text. The plain tests cover the URL, header
 * and envelope helpers alone, while CloudClientTest runs whole calls against a fake HTTP server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cloud/function_client.h"
#include "cloud/record_fields.h"
#include "config/identity.h"
#include "core/json.h"
#include "net/redact.h"
#include "support/cloud_fixture.h"
#include "support/raw_server.h"

namespace zemlo::cloud {
namespace {

using test::HttpReply;
using test::ScopedCloudEnv;
using ::testing::StartsWith;

// The smallest result record: an optional text that must be text when present.
struct Probe {
    std::optional<std::string> reply;

    // call_cloud_function<Probe> builds its result through this function. ZTRY returns the
    // reader's error at once, so a reply of the wrong type ends as an error such as "reply:
    // invalid type: ...", while an absent or null reply gives an empty optional.
    static Result<Probe> read(const nlohmann::json& value, std::string path = {}) {
        const FieldReader f = ZTRY(FieldReader::open(value, "Probe", std::move(path)));
        return Probe{ZTRY(f.text("reply"))};
    }
};

class CloudClientTest : public ::testing::Test {
protected:
    // Tests that set no base URL of their own still reach this server, so they rely on the fake
    // being in place for the whole test.
    test::CloudFake cloud;
    test::FakeHttpServer& fake() { return cloud.server(); }

    // One call of "chatWithAI" answered by `reply`; the outcome is "ok:<reply>" or the error.
    std::string call_with(HttpReply reply) {
        // The reply is registered before the call and only for this one path. A test that points
        // the base URL elsewhere therefore never receives it.
        fake().reply("/chatWithAI", std::move(reply));
        auto r = call_cloud_function<Probe>("chatWithAI", OrderedJson::object());
        if (!r.ok()) return r.error();
        return "ok:" + r.value().reply.value_or("<none>");
    }
};

TEST(CloudBaseUrl, TrimBaseUrl) {
    struct Case {
        std::optional<std::string> value, fallback, expected;
    };
    const std::vector<Case> cases = {
        {"  https://fn.example//  ", std::nullopt, "https://fn.example"},
        {"https://fn.example/ /", std::nullopt, "https://fn.example/ "},
        {"/", std::nullopt, std::nullopt},
        {" \t\u3000", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "https://fb.example/", "https://fb.example"},
        {"//", " https://fb.example// ", "https://fb.example"},
        {std::nullopt, "  ", std::nullopt},
        {std::nullopt, "/", ""},
        {"https://v.example", "https://fb.example", "https://v.example"},
    };
    for (const auto& c : cases) {
        // The views point into c, which outlives the call, so nothing dangles.
        const auto v = c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
        const auto f = c.fallback ? std::optional<std::string_view>(*c.fallback) : std::nullopt;
        EXPECT_EQ(trim_base_url(v, f), c.expected) << c.value.value_or("<none>");
    }
}

TEST(CloudBaseUrl, ReadAtEveryCallWithTheBuiltInDefault) {
    const std::string builtin = config::kCloudFunctionBaseUrl;
    EXPECT_THAT(builtin, StartsWith("https://"));
    // The function name is appended after a slash, so a default that ended in one would produce
    // "//name".
    EXPECT_NE(builtin.back(), '/');
    // Blank, slash-only and non-UTF-8 values all count as unset. The last row differs from the
    // default, so a URL remembered from an earlier call would fail there.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, builtin},
        {"   ", builtin},
        {"/", builtin},
        {"\xFF\xFE", builtin},
        {" http://127.0.0.1:9// ", "http://127.0.0.1:9"},
    };
    for (const auto& [value, expected] : cases) {
        ScopedCloudEnv env{{"CLOUDBASE_FUNCTION_BASE_URL", value}};
        EXPECT_EQ(cloud_function_base_url(), expected) << value.value_or("<unset>");
    }
}

TEST(CloudHeaders, TokenIsTrimmedCheckedAndOptional) {
    struct Case {
        std::optional<std::string> token;
        std::optional<std::string> authorization;  // none: no header
    };
    // Blanks are trimmed at the ends only, and a token with nothing left sends no Authorization
    // header at all. Inside the token a tab and non-ASCII text are kept.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"  \t ", std::nullopt},
        {"  tok-1 ", "Bearer tok-1"},
        {"令牌\tx", "Bearer 令牌\tx"},
    };
    for (const auto& c : cases) {
        ScopedCloudEnv env{{"CLOUDBASE_HTTP_ACCESS_TOKEN", c.token}};
        auto headers = cloud_function_headers();
        ASSERT_TRUE(headers.ok()) << headers.error();
        net::HeaderList expected{{"Content-Type", "application/json"}};
        if (c.authorization) expected.emplace_back("Authorization", *c.authorization);
        EXPECT_EQ(headers.value(), expected);
    }
    // Control characters other than tab are refused, since a line break inside a header value
    // could begin a new header line. They sit where trimming does not remove them. The error does
    // not quote the token, so the secret stays out of the message.
    for (const std::string& bad :
         std::vector<std::string>{"ab\ncd", "ab\rcd", "ab\x01", "ab\x7f"}) {
        ScopedCloudEnv env{{"CLOUDBASE_HTTP_ACCESS_TOKEN", bad}};
        auto headers = cloud_function_headers();
        ASSERT_FALSE(headers.ok());
        EXPECT_EQ(headers.error(), "无效的访问令牌: failed to parse header value");
    }
}

TEST(CloudEnvelope, UnwrapBodyEnvelope) {
    // The value is replaced only when "body" is a string that parses as JSON, and then the outer
    // members are lost: in the first row "code":"X" disappears. A body that is text but not JSON,
    // or already an object, leaves the value as it was. The unwrapped members come out sorted, so
    // "a" precedes "ok".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"body":"{\"ok\":true,\"a\":1}","code":"X"})", R"({"a":1,"ok":true})"},
        {R"({"body":"[1,2]","ok":true})", "[1,2]"},
        {R"({"body":"7"})", "7"},
        {R"({"body":"not json","ok":true})", R"({"body":"not json","ok":true})"},
        {R"({"body":{"ok":true}})", R"({"body":{"ok":true}})"},
        {R"({"ok":true})", R"({"ok":true})"},
        {R"(["body"])", R"(["body"])"},
        {R"("text")", R"("text")"},
    };
    for (const auto& [in, out] : cases) {
        auto value = json::parse_strict(in);
        ASSERT_TRUE(value.ok()) << in;
        EXPECT_EQ(json::compact(unwrap_body_envelope(value.take())), out) << in;
    }
}

TEST_F(CloudClientTest, PostsTheBodyWithItsHeadersToBaseSlashName) {
    // The blanks and slashes around the base URL must be gone before the name is joined, or the
    // target below would be "///chatWithAI".
    ScopedCloudEnv env{{"CLOUDBASE_FUNCTION_BASE_URL", "  " + fake().base_url() + "//  "},
                       {"CLOUDBASE_HTTP_ACCESS_TOKEN", "  secret-token  "}};
    fake().reply("/chatWithAI", HttpReply::json(200, R"({"ok":true})"));
    OrderedJson body = OrderedJson::object();
    body["zeta"] = "你好";
    body["alpha"] = OrderedJson::array({1, 2.5, nullptr});
    ASSERT_TRUE(call_cloud_function<Probe>("chatWithAI", body).ok());

    const auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/chatWithAI");
    EXPECT_EQ(r.body, R"({"zeta":"你好","alpha":[1,2.5,null]})");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Authorization"), "Bearer secret-token");
    EXPECT_FALSE(r.has_header("Cookie"));
}

TEST_F(CloudClientTest, ABadTokenFailsBeforeAnythingIsSent) {
    ScopedCloudEnv env{{"CLOUDBASE_HTTP_ACCESS_TOKEN", "secret\ntoken"}};
    // A good reply is waiting, so only the token check can make this fail, and the request count
    // of zero shows that it ran before anything was sent.
    EXPECT_EQ(call_with(HttpReply::json(200, R"({"ok":true})")),
              "无效的访问令牌: failed to parse header value");
    EXPECT_EQ(fake().request_count(), 0u);
}

TEST_F(CloudClientTest, TransportFailures) {
    // A connection dropped before any response and a body cut off after 5 bytes are worded
    // differently: the first is a failed request, the second a failed read. Only the start of each
    // text is compared, which leaves the transport's own details open.
    EXPECT_THAT(call_with(HttpReply::drop()),
                StartsWith("云函数请求失败 (chatWithAI): error sending request: "));
    EXPECT_THAT(call_with(HttpReply::truncated(200, R"({"ok":true,"reply":"long"})", 5)),
                StartsWith("读取云函数响应失败 (chatWithAI): error reading response body: "));
    {
        // An unsupported scheme has a fixed text and is compared whole. The inner block ends the
        // override, so it does not reach the next check.
        ScopedCloudEnv env{{"CLOUDBASE_FUNCTION_BASE_URL", "ftp://fn.example"}};
        EXPECT_EQ(call_with(HttpReply::json(200, "{}")),
                  "云函数请求失败 (chatWithAI): unsupported URL scheme \"ftp\"");
    }
    std::string gone;
    {
        // The server lives only inside this block. Its address is copied out first, and once it
        // has stopped nothing listens there, so the next call cannot connect.
        auto other = test::FakeHttpServer::start();
        ASSERT_TRUE(other.ok());
        gone = other.value()->base_url();
    }
    ScopedCloudEnv env{{"CLOUDBASE_FUNCTION_BASE_URL", gone}};
    EXPECT_THAT(call_with(HttpReply::json(200, "{}")),
                StartsWith("云函数请求失败 (chatWithAI): error sending request: "));
}

TEST_F(CloudClientTest, AServerThatGoesQuietEndsTheCallWithTheTransportText) {
    // The limit has to be lowered before the call, or the test would wait for the normal one. Its
    // 200 ms reappear in the expected text, so the two numbers must be changed together.
    test::ScopedStallLimit limit(std::chrono::milliseconds(200));
    auto silent = test::RawServer::silent();
    ASSERT_TRUE(silent.ok()) << silent.error();
    ScopedCloudEnv env{{"CLOUDBASE_FUNCTION_BASE_URL", silent.value()->url("")}};
    EXPECT_EQ(call_with(HttpReply::json(200, "{}")),
              "云函数请求失败 (chatWithAI): error sending request: no data moved for 200 ms");
}

// Every failure after a response arrived, and the successful envelopes, in the order the client
// checks them.
TEST_F(CloudClientTest, ErrorTableAndEnvelopes) {
    // Much longer than what an error may quote. The expected text is cut with net::kMaxQuotedChars
    // and ends in "…", so it follows a change of that constant.
    const std::string long_body(70000, 'x');
    struct Case {
        const char* what;
        HttpReply reply;
        // A member named twice fails a successful reply once its record is read: in
        // {"ok":true,"reply":"a","reply":"b"} the second name ends at column 30, which the error
        // gives. A refusal is not read as a record, so there the last value wins and codes A and B
        // give "[B]".
        std::string outcome;
    };
    // Only the boolean true counts as success: "true", 1, a missing "ok" and a top-level array are
    // all refusals. A code that is not text becomes UNKNOWN, and a missing error text gets a
    // default, but an empty one stays empty. A "body" string holding JSON replaces the outer
    // object before "ok" is looked at, so an outer false with an inner true succeeds. Errors still
    // quote the response as it arrived, wrapper included.
    const std::vector<Case> cases = {
        {"status 500", HttpReply::text(500, "boom"),
         "云函数 HTTP 错误 (chatWithAI): status=500 Internal Server Error, body=boom"},
        {"unknown status", HttpReply::text(599, ""),
         "云函数 HTTP 错误 (chatWithAI): status=599 <unknown status code>, body="},
        {"redirect not followed", HttpReply::redirect(302, "http://127.0.0.1:1/x"),
         "云函数 HTTP 错误 (chatWithAI): status=302 Found, body="},
        {"long body quoted short", HttpReply::text(404, long_body),
         "云函数 HTTP 错误 (chatWithAI): status=404 Not Found, body=" +
             long_body.substr(0, net::kMaxQuotedChars) + "…"},
        {"invalid UTF-8 quoted lossily",
         HttpReply::text(502,
                         "a\xFF"
                         "b"),
         "云函数 HTTP 错误 (chatWithAI): status=502 Bad Gateway, body=a\xEF\xBF\xBD"
         "b"},
        {"not JSON", HttpReply::text(200, "<html>"),
         "云函数响应不是合法 JSON (chatWithAI): parse error at line 1, column 1: syntax error "
         "while "
         "parsing value - invalid literal; last read: '<'; body=<html>"},
        {"empty body", HttpReply::text(200, ""),
         "云函数响应不是合法 JSON (chatWithAI): parse error at line 1, column 1: syntax error "
         "while "
         "parsing value - unexpected end of input; expected '[', '{', or a literal; body="},
        {"refused", HttpReply::json(200, R"({"ok":false,"code":"E_QUOTA","error":" 次数用完 "})"),
         "[E_QUOTA]  次数用完 "},
        {"refused without texts", HttpReply::json(200, R"({"ok":false})"),
         "[UNKNOWN] 云函数返回失败"},
        {"numeric code", HttpReply::json(200, R"({"ok":false,"code":42,"error":"x"})"),
         "[UNKNOWN] x"},
        {"empty error stays", HttpReply::json(200, R"({"ok":false,"code":"E","error":""})"),
         "[E] "},
        {"ok as text", HttpReply::json(200, R"({"ok":"true","reply":"r"})"),
         "[UNKNOWN] 云函数返回失败"},
        {"ok as number", HttpReply::json(200, R"({"ok":1})"), "[UNKNOWN] 云函数返回失败"},
        {"ok missing", HttpReply::json(200, R"({"reply":"r"})"), "[UNKNOWN] 云函数返回失败"},
        {"top-level array", HttpReply::json(200, R"([{"ok":true}])"), "[UNKNOWN] 云函数返回失败"},
        {"top-level number", HttpReply::json(200, "1"), "[UNKNOWN] 云函数返回失败"},
        {"success", HttpReply::json(201, R"({"ok":true,"reply":"好"})"), "ok:好"},
        {"body string holding JSON",
         HttpReply::json(200, R"({"ok":false,"body":"{\"ok\":true,\"reply\":\"inner\"}"})"),
         "ok:inner"},
        {"body string holding non-JSON",
         HttpReply::json(200, R"({"ok":true,"reply":"outer","body":"<b>"})"), "ok:outer"},
        {"body string holding an object without ok",
         HttpReply::json(200, R"({"ok":true,"body":"{\"reply\":\"inner\"}"})"),
         "[UNKNOWN] 云函数返回失败"},
        {"body string holding a non-object", HttpReply::json(200, R"({"ok":true,"body":"[true]"})"),
         "[UNKNOWN] 云函数返回失败"},
        {"body string holding a refusal",
         HttpReply::json(200, R"({"body":"{\"ok\":false,\"code\":\"IN\",\"error\":\"内层\"}"})"),
         "[IN] 内层"},
        {"record does not fit", HttpReply::json(200, R"({"ok":true,"reply":5})"),
         "云函数响应反序列化失败 (chatWithAI): reply: invalid type: integer `5`, expected a "
         "string; "
         "body={\"ok\":true,\"reply\":5}"},
        {"wrapped reply replaces the outer one",
         HttpReply::json(200, R"({"body":"{\"ok\":true,\"reply\":null,\"x\":[5]}","reply":5})"),
         "ok:<none>"},
        {"wrapped record does not fit",
         HttpReply::json(200, R"({"body":"{\"ok\":true,\"reply\":false}"})"),
         "云函数响应反序列化失败 (chatWithAI): reply: invalid type: boolean `false`, expected a "
         "string; body={\"body\":\"{\\\"ok\\\":true,\\\"reply\\\":false}\"}"},
        {"member named twice", HttpReply::json(200, R"({"ok":true,"reply":"a","reply":"b"})"),
         "云函数响应反序列化失败 (chatWithAI): duplicate field `reply` at line 1 column 30; "
         "body={\"ok\":true,\"reply\":\"a\",\"reply\":\"b\"}"},
        {"refusal named twice reads the last",
         HttpReply::json(200, R"({"ok":false,"code":"A","code":"B"})"), "[B] 云函数返回失败"},
        {"NUL after a duplicate",
         HttpReply::json(200, std::string(R"({"ok":false,"code":"A","code":"B"})") + '\0' + "x"),
         std::string(
             "云函数响应不是合法 JSON (chatWithAI): trailing characters at line 1 column 35; "
             R"(body={"ok":false,"code":"A","code":"B"})") +
             '\0' + "x"},
        {"invalid JSON after a duplicate", HttpReply::json(200, R"({"a":1,"a":2,)"),
         "云函数响应不是合法 JSON (chatWithAI): parse error at line 1, column 14: syntax error "
         "while "
         "parsing object key - unexpected end of input; expected string literal; "
         "body={\"a\":1,\"a\":2,"},
    };
    for (const auto& c : cases) {
        // Clears the requests of the previous case, so the count of one below belongs to this case
        // and shows that a failed call is not repeated.
        fake().reset();
        EXPECT_EQ(call_with(c.reply), c.outcome) << c.what;
        EXPECT_EQ(fake().request_count(), 1u) << c.what;
    }
}

TEST_F(CloudClientTest, DeepNestingIsRefusedNotCrashed) {
    // The brackets are balanced, so depth is the only reason to refuse this text. The second
    // document adds a duplicate member, and the limit must hold for it as well.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    EXPECT_THAT(call_with(HttpReply::json(200, deep)),
                StartsWith("云函数响应不是合法 JSON (chatWithAI): recursion limit exceeded"));
    const std::string deep_dup = R"({"a":1,"a":)" + deep + "}";
    EXPECT_THAT(call_with(HttpReply::json(200, deep_dup)),
                StartsWith("云函数响应不是合法 JSON (chatWithAI): recursion limit exceeded"));
}

TEST_F(CloudClientTest, TheClientWritesNoLogLine) {
    ScopedCloudEnv env{{"CLOUDBASE_HTTP_ACCESS_TOKEN", "secret-token"}};
    // One failing and one successful call are captured together. Reporting is left to the callers,
    // so any text on standard error fails the test.
    testing::internal::CaptureStderr();
    (void)call_with(HttpReply::text(500, "boom"));
    (void)call_with(HttpReply::json(200, R"({"ok":true,"reply":"r"})"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zemlo::cloud
