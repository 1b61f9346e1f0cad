/*
 * Runs the read-only PostgREST client against a local fake HTTP server and checks both what was
 * sent and what came back. A call normalises the table name, takes the base URL and then the key
 * from the environment, sends one GET, checks the status, reads the body and decodes it into rows.
 * The tests break one stage at a time and expect that stage's text; where a request must not
 * leave, they check that the server saw none. The RestConfig and FormEncoding tests call the
 * configuration and encoding functions directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/rest_client.h"
#include "config/identity.h"
#include "net/form.h"
#include "support/fake_http_server.h"
#include "support/scoped_env.h"

namespace zemlo {
namespace {

using test::HttpReply;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The row type that replies are decoded into: `id` must be present, while a missing `n` stays 0.
struct Row {
    std::string id;
    std::int32_t n = 0;

    static constexpr auto schema() {
        return record::Schema{
            "Row",
            record::required("id", &Row::id),
            record::defaulted("n", &Row::n),
        };
    }
};

// A key of `length` bytes shaped as the gateway wants it.
std::string jwt_key(std::size_t length) {
    // resize() fills up with 'k' after the prefix, so 80 gives "eyJ" and 77 more bytes. A length
    // under 3 would cut the prefix itself.
    std::string key = "eyJ";
    key.resize(length, 'k');
    return key;
}

// Well above the 80 bytes at which a key is accepted, so tests about other things are not stopped
// by the shape check.
const std::string kKey = jwt_key(120);

class RestClientTest : public ::testing::Test {
protected:
    // The server has to start first because its URL goes into the environment. Proxy variables are
    // unset so that requests go straight to it, and CLOUDBASE_ENV_ID and CLOUDBASE_API_KEY so that
    // values from the developer's shell cannot affect a test.
    void SetUp() override {
        auto started = test::FakeHttpServer::start();
        ASSERT_TRUE(started.ok()) << started.error();
        server = started.take();
        env = std::make_unique<test::ScopedEnv>(std::initializer_list<test::ScopedEnv::Setting>{
            {"http_proxy", std::nullopt},
            {"https_proxy", std::nullopt},
            {"HTTPS_PROXY", std::nullopt},
            {"all_proxy", std::nullopt},
            {"ALL_PROXY", std::nullopt},
            {"CLOUDBASE_ENV_ID", std::nullopt},
            {"CLOUDBASE_API_KEY", std::nullopt},
            {"CLOUDBASE_APIKEY", kKey},
            {"CLOUDBASE_REST_BASE_URL", server->url("/v1/rdb/rest")}});
    }
    // Ends the overrides while the server they point to still exists.
    void TearDown() override { env.reset(); }

    Result<std::vector<Row>> get(const std::string& table, const cloud::QueryPairs& pairs = {}) {
        return cloud::rest_get<Row>(table, pairs);
    }

    // Members are destroyed in reverse order, so even without TearDown `env` would go before
    // `server`.
    std::unique_ptr<test::FakeHttpServer> server;
    std::unique_ptr<test::ScopedEnv> env;
};

TEST_F(RestClientTest, TableNamesAreNormalisedBeforeAnythingElse) {
    server->set_default_reply(HttpReply::json(200, "[]"));
    // Blanks, leading slashes and repeated "public/" prefixes are dropped. "public_x" stays whole
    // because the prefix counts only with its slash.
    const std::vector<std::pair<std::string, std::string>> reads = {
        {"  /public/public/website_categories ", "/v1/rdb/rest/website_categories"},
        {"//t", "/v1/rdb/rest/t"},
        {"public/x", "/v1/rdb/rest/x"},
        {"public_x", "/v1/rdb/rest/public_x"},
    };
    for (const auto& [table, path] : reads) {
        // Clearing the recorded requests makes the count of 1 below belong to this table alone.
        server->reset();
        server->set_default_reply(HttpReply::json(200, "[]"));
        ASSERT_TRUE(get(table).ok()) << table;
        ASSERT_EQ(server->request_count(), 1u) << table;
        EXPECT_EQ(server->requests()[0].target, path) << table;
    }

    // Empty names fail before the configuration is read: a bad URL and key change nothing.
    server->reset();
    test::ScopedEnv broken{{"CLOUDBASE_REST_BASE_URL", "no scheme"}, {"CLOUDBASE_APIKEY", ""}};
    // Each of these has nothing left after normalising: "/public/public/", for one, is only
    // prefixes and slashes.
    for (const char* table : {"/", "public/", "  ", "/public/public/", ""}) {
        const auto r = get(table);
        ASSERT_FALSE(r.ok()) << table;
        EXPECT_EQ(r.error(), "PostgREST table 不能为空") << table;
    }
    EXPECT_EQ(server->request_count(), 0u);
}

TEST(RestConfig, BaseUrl) {
    const std::string gateway = std::string(".api.") + config::kRestGatewayDomain + "/v1/rdb/rest";
    const std::string fallback = "https://" + std::string(config::kCloudbaseEnvId) + gateway;
    struct Case {
        std::optional<std::string> base, env_id;
        std::string expected;
    };
    // A usable base wins over the environment id, which is why "ignored" has no effect. A base
    // that is blank, only a slash or not UTF-8 counts as unset and falls through. Blanks and
    // trailing slashes are trimmed from both variables, so " my-env/ " gives my-env.
    const std::vector<Case> cases = {
        {"http://h:1/x/ ", std::nullopt, "http://h:1/x"},
        {" http://h:1/x// ", "ignored", "http://h:1/x"},
        {"   ", std::nullopt, fallback},
        {"/", std::nullopt, fallback},
        {std::nullopt, " my-env/ ", "https://my-env" + gateway},
        {std::nullopt, "  ", fallback},
        {"\xff\xfe", std::nullopt, fallback},
        {std::nullopt, std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env{{"CLOUDBASE_REST_BASE_URL", c.base}, {"CLOUDBASE_ENV_ID", c.env_id}};
        EXPECT_EQ(cloud::rest_base_url(), c.expected) << c.base.value_or("<unset>");
    }
}

TEST(RestConfig, ApiKeyChoiceAndShape) {
    const std::string missing = "缺少环境变量 CLOUDBASE_APIKEY（PostgREST 只读查询需要）";
    // Builds the expected message around the reported length, which is the length after trimming:
    // the 79-byte key padded with four blanks still reports 79.
    const auto shape = [](std::size_t length) {
        return "CLOUDBASE_APIKEY 看起来不是云开发 API Key（当前长度 " + std::to_string(length) +
               "，应以 eyJ 开头的长 JWT）。请从云函数 searchWebsites 环境变量复制 "
               "CLOUDBASE_APIKEY，不要填腾讯云子账号 SecretId/SecretKey。改完后须完全退出并重启 "
               "scripts/run。";
    };
    struct Case {
        std::optional<std::string> first, second;
        std::string expected;  // the key, or the error
        bool ok;
    };
    // The shape check needs both the eyJ prefix and at least 80 bytes: 79 fails, 80 passes, and 80
    // times 'a' fails on the prefix. A first variable that is set but blank does not fall through
    // to the second, unlike one that is not UTF-8. With neither set, the built-in key is used.
    const std::vector<Case> cases = {
        {kKey, jwt_key(90), kKey, true},
        {std::nullopt, "  " + kKey + "\n", kKey, true},
        {"   ", kKey, missing, false},  // a blank first choice is taken and fails
        {"", kKey, missing, false},
        {"\xff", kKey, kKey, true},  // not UTF-8: the next choice
        {jwt_key(79), std::nullopt, shape(79), false},
        {jwt_key(80), std::nullopt, jwt_key(80), true},
        {"  " + jwt_key(79) + "  ", std::nullopt, shape(79), false},
        {std::string(80, 'a'), std::nullopt, shape(80), false},
        {"secret-id", std::nullopt, shape(9), false},
        {std::nullopt, std::nullopt, config::kRestApiKey, true},
    };
    for (const auto& c : cases) {
        test::ScopedEnv env{{"CLOUDBASE_APIKEY", c.first}, {"CLOUDBASE_API_KEY", c.second}};
        const auto key = cloud::rest_api_key();
        // This must be an ASSERT: the next line picks value() or error() by the expected outcome,
        // which is valid only if the result agrees.
        ASSERT_EQ(key.ok(), c.ok) << c.first.value_or("<unset>");
        EXPECT_EQ(c.ok ? key.value() : key.error(), c.expected);
    }
    // Pins the length of the built-in key, so a constant of another length has to be changed here
    // as well.
    EXPECT_EQ(std::string(config::kRestApiKey).size(), 927u);
}

TEST_F(RestClientTest, UrlFaultComesBeforeKeyFault) {
    // Both settings are faulty at once, so the error that comes back shows which one is checked
    // first.
    test::ScopedEnv bad{{"CLOUDBASE_REST_BASE_URL", "no-scheme.example/rest"},
                        {"CLOUDBASE_APIKEY", "short"}};
    const auto r = get("t");
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error(), StartsWith("PostgREST URL 无效: "));
    EXPECT_GT(r.error().size(), std::string("PostgREST URL 无效: ").size());

    // Overrides only the URL. The short key from `bad` is still in force, so the same call now
    // gets as far as the key check.
    test::ScopedEnv good_url{{"CLOUDBASE_REST_BASE_URL", server->url("/r")}};
    EXPECT_THAT(get("t").error(), StartsWith("CLOUDBASE_APIKEY 看起来不是云开发 API Key"));
    EXPECT_EQ(server->request_count(), 0u);
}

TEST_F(RestClientTest, KeyWithControlByteCannotFormTheHeader) {
    for (const char bad : {'\x01', '\x7f', '\n'}) {
        // The trailing "x" keeps the bad byte inside the key; a newline at the very end would be
        // trimmed away and the key accepted. Prefix and length are fine, so the failure comes from
        // forming the header.
        test::ScopedEnv key{{"CLOUDBASE_APIKEY", kKey + bad + "x"}};
        const auto r = get("t");
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "无效的 API Key: failed to parse header value");
        // The message must not repeat the key, not even its first characters.
        EXPECT_THAT(r.error(), ::testing::Not(HasSubstr("eyJ")));
    }
    EXPECT_EQ(server->request_count(), 0u);

    server->set_default_reply(HttpReply::json(200, "[]"));
    // Tab is the one control character a header value may hold, so this key goes out unchanged.
    test::ScopedEnv tab{{"CLOUDBASE_APIKEY", kKey + "\tx"}};
    EXPECT_TRUE(get("t").ok());
    ASSERT_EQ(server->request_count(), 1u);
    EXPECT_EQ(server->requests()[0].header("Authorization"), "Bearer " + kKey + "\tx");
}

TEST_F(RestClientTest, RequestIsOneGetWithEncodedPairsAndHeadersInOrder) {
    server->set_default_reply(HttpReply::json(200, "[]"));
    // Pairs keep their order, and names are encoded like values: "k&=" becomes k%26%3D. Encoding
    // works on UTF-8 bytes, so "é" turns into %C3%A9.
    ASSERT_TRUE(get(" public/t ", {{"select", "id,n"},
                                   {"uid", "eq.a b@c,d~e"},
                                   {"q", "é*-._/"},
                                   {"order", "n.desc,id.asc"},
                                   {"k&=", "#+%"}})
                    .ok());
    ASSERT_EQ(server->request_count(), 1u);
    const auto r = server->requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target,
              "/v1/rdb/rest/t?select=id%2Cn&uid=eq.a+b%40c%2Cd%7Ee&q=%C3%A9*-._%2F"
              "&order=n.desc%2Cid.asc&k%26%3D=%23%2B%25");
    EXPECT_EQ(r.body, "");
    std::vector<std::pair<std::string, std::string>> ours;
    // Keeps only the headers under test, in the order received, so that others sent by the HTTP
    // library do not matter.
    for (const auto& [name, value] : r.headers) {
        if (name == "Authorization" || name == "Accept" || name == "Accept-Profile")
            ours.emplace_back(name, value);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Authorization", "Bearer " + kKey},
        {"Accept", "application/json"},
        {"Accept-Profile", "public"}};
    EXPECT_EQ(ours, expected);

    // A base with trailing "/" and blanks joins the table with exactly one "/".
    server->reset();
    server->set_default_reply(HttpReply::json(200, "[]"));
    test::ScopedEnv slash{{"CLOUDBASE_REST_BASE_URL", server->url("/v1/rdb/rest//") + " "}};
    ASSERT_TRUE(get("t").ok());
    EXPECT_EQ(server->requests()[0].target, "/v1/rdb/rest/t");
}

// The rules are those of HTML form encoding, not of plain URL escaping: a blank becomes "+", "*"
// stays and "~" is escaped.
TEST(FormEncoding, KeepsOnlyUnreservedBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b", "a+b"},      {"u@x.cn", "u%40x.cn"},       {"a,b", "a%2Cb"},          {"~", "%7E"},
        {"中", "%E4%B8%AD"}, {"AZaz09*-._", "AZaz09*-._"}, {"\"()'", "%22%28%29%27"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(net::form_encode(in), out) << in;
    EXPECT_EQ(net::form_query({{"a", "1"}, {"b c", "d&e"}}), "a=1&b+c=d%26e");
}

TEST_F(RestClientTest, EachFailureHasItsText) {
    // Decoding errors name the table, then the place and reason, and end with the reply body after
    // "; body=".
    const std::string decode = "PostgREST 响应反序列化失败 (t): ";
    struct Case {
        HttpReply reply;
        std::string error;  // the whole text, or its start when `prefix`
        bool prefix;
    };
    const std::string not_found = R"({"code":"PGRST205","message":"no table"})";
    // The cases follow a reply through its stages: status, connection, reading the body, decoding.
    // Only the start is compared where the rest is worded by the transport or the JSON parser. "[]
    // x" shows that text after a complete array is an error and not ignored.
    const std::vector<Case> cases = {
        {HttpReply::json(404, not_found),
         "PostgREST HTTP 错误 (t): status=404 Not Found, body=" + not_found, false},
        {HttpReply::json(599, "[]"),
         "PostgREST HTTP 错误 (t): status=599 <unknown status code>, body=[]", false},
        {HttpReply::drop(), "PostgREST 请求失败 (t): ", true},
        {HttpReply::truncated(200, R"([{"id":"a"},{"id":"b"}])", 5),
         "读取 PostgREST 响应失败 (t): ", true},
        {HttpReply::json(200, "{}"), decode + "invalid type: map, expected a sequence; body={}",
         false},
        {HttpReply::json(200, "null"),
         decode + "invalid type: null, expected a sequence; body=null", false},
        {HttpReply::json(200, "[1]"),
         decode + "[0]: invalid type: integer `1`, expected struct Row; body=[1]", false},
        {HttpReply::json(200, R"([{"id":"a"},{"n":1}])"),
         decode + R"([1]: missing field `id`; body=[{"id":"a"},{"n":1}])", false},
        {HttpReply::json(200, R"([{"id":"a","n":2.5}])"),
         decode +
             R"([0].n: invalid type: floating point `2.5`, expected i32; body=[{"id":"a","n":2.5}])",
         false},
        {HttpReply::json(200, R"([{"id":null}])"),
         decode + R"([0].id: invalid type: null, expected a string; body=[{"id":null}])", false},
        {HttpReply::json(200, "[] x"), decode, true},
        {HttpReply::json(200, "nope"), decode, true},
    };
    for (const auto& c : cases) {
        server->reset();
        server->set_default_reply(c.reply);
        const auto r = get("t");
        ASSERT_FALSE(r.ok()) << c.error;
        if (c.prefix) {
            EXPECT_THAT(r.error(), StartsWith(c.error));
        } else {
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST_F(RestClientTest, RowsAreDecodedInReplyOrder) {
    // Whitespace around and inside the array is fine, and an empty array is a success with no
    // rows.
    server->set_default_reply(HttpReply::json(200, " \n[ ] \n"));
    auto empty = get("t");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty.value().empty());

    // "b" comes before "a" to show that rows are not sorted. The unknown member `extra` is
    // skipped, and the second row gets n = 0 from the default.
    server->set_default_reply(HttpReply::json(200, R"([{"id":"b","n":2,"extra":[1]},{"id":"a"}])"));
    auto rows = get("t");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows.value().size(), 2u);
    EXPECT_EQ(rows.value()[0].id, "b");
    EXPECT_EQ(rows.value()[0].n, 2);
    EXPECT_EQ(rows.value()[1].id, "a");
    EXPECT_EQ(rows.value()[1].n, 0);
}

}  // namespace
}  // namespace zemlo
