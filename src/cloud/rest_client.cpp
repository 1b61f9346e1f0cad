/*
 * Performs one GET against the PostgREST gateway and hands back its reply as text for the caller
 * to decode. rest_fetch normalises the table, builds the address, takes the key, sends the request
 * and turns transport failures and unsuccessful statuses into errors. Address and key come from
 * environment variables, with built-in values behind them. The request's secrets travel with the
 * reply so that a later decoding error can be redacted too.
 */
#include "cloud/rest_client.h"

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include "cloud/function_client.h"
#include "config/identity.h"
#include "core/env.h"
#include "core/text.h"
#include "net/headers.h"
#include "net/http.h"
#include "net/status.h"

namespace zemlo::cloud {
namespace {

// Counted in bytes after trimming: 79 are refused, 80 pass if they begin with "eyJ".
constexpr std::size_t kMinKeyLength = 80;

// The variable's value when it is set to valid UTF-8.
std::optional<std::string> utf8_var(const char* name) {
    auto raw = env::raw(name);
    if (raw && !text::is_valid_utf8(*raw)) raw.reset();
    return raw;
}

// The result borrows the characters of `s`, so it must be used while that string lives.
std::optional<std::string_view> view(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

}  // namespace

std::string rest_base_url() {
    if (auto base = trim_base_url(view(utf8_var("CLOUDBASE_REST_BASE_URL")))) return *base;
    const std::string env_id =
        trim_base_url(view(utf8_var("CLOUDBASE_ENV_ID")), config::kCloudbaseEnvId).value_or("");
    return fmt::format("https://{}.api.{}/v1/rdb/rest", env_id, config::kRestGatewayDomain);
}

Result<std::string> rest_api_key() {
    std::optional<std::string> chosen = utf8_var("CLOUDBASE_APIKEY");
    // Only an unset or non-UTF-8 first variable leads to the second; a blank one counts as chosen
    // and ends in the empty-key error.
    if (!chosen) chosen = utf8_var("CLOUDBASE_API_KEY");
    const std::string key(text::trim(chosen ? *chosen : std::string(config::kRestApiKey)));
    if (key.empty()) return make_error("缺少环境变量 CLOUDBASE_APIKEY（PostgREST 只读查询需要）");
    if (key.size() < kMinKeyLength || !key.starts_with("eyJ")) {
        return make_error(fmt::format(
            "CLOUDBASE_APIKEY 看起来不是云开发 API Key（当前长度 {}，应以 eyJ 开头的长 JWT）。"
            "请从云函数 searchWebsites 环境变量复制 CLOUDBASE_APIKEY，"
            "不要填腾讯云子账号 SecretId/SecretKey。改完后须完全退出并重启 {}。",
            key.size(), config::kDevRunCommand));
    }
    return key;
}

std::string normalize_table_name(std::string_view table) {
    // For example, " /public/public/sites" becomes "sites", and "/" or "public/" becomes empty,
    // which rest_fetch refuses.
    std::string_view name = text::trim(table);
    while (name.starts_with('/')) name.remove_prefix(1);
    while (name.starts_with("public/")) name.remove_prefix(7);
    return std::string(name);
}

Result<RestReply> rest_fetch(std::string_view table_arg, const QueryPairs& pairs) {
    std::string table = normalize_table_name(table_arg);
    if (table.empty()) return make_error("PostgREST table 不能为空");

    auto url =
        net::url_with_query(fmt::format("{}/{}", rest_base_url(), table), net::form_query(pairs));
    if (!url.ok()) return make_error(fmt::format("PostgREST URL 无效: {}", url.error()));

    // Taken after the address is known to be valid, so a bad address is reported before a missing
    // key.
    const std::string key = ZTRY(rest_api_key());
    net::Request request;
    request.method = "GET";
    request.url = url.take();
    request.headers = {{"Authorization", "Bearer " + key},
                       {"Accept", "application/json"},
                       {"Accept-Profile", "public"}};
    // A key can pass the shape check and still hold characters a header cannot carry; the error
    // leaves the key out.
    if (!net::is_valid_header_value(request.headers[0].second)) {
        return make_error("无效的 API Key: failed to parse header value");
    }
    request.max_body_bytes = net::kMaxReplyBytes;
    request.total_timeout = net::default_overall_limit();

    net::Outcome outcome = net::perform(request);
    if (const auto* failure = std::get_if<net::Failure>(&outcome)) {
        if (failure->kind == net::FailureKind::ReadBody) {
            return make_error(
                fmt::format("读取 PostgREST 响应失败 ({}): {}", table, failure->message));
        }
        return make_error(fmt::format("PostgREST 请求失败 ({}): {}", table, failure->message));
    }
    auto& response = std::get<net::Response>(outcome);
    std::string body = text::take_lossy_utf8(std::move(response.body));
    net::SecretValues secrets = net::SecretValues::of(request);
    if (!response.is_success()) {
        // The body is quoted first and the finished text redacted, so that the table name and
        // status pass through redaction as well.
        return make_error(net::redact_text(
            fmt::format("PostgREST HTTP 错误 ({}): status={}, body={}", table,
                        net::status_text(response.status), net::quote_reply(body, secrets)),
            secrets));
    }
    return RestReply{std::move(table), std::move(body), std::move(secrets)};
}

Error rest_decode_error(const RestReply& reply, std::string_view reader_error) {
    return make_error(
        net::redact_text(fmt::format("PostgREST 响应反序列化失败 ({}): {}; body={}", reply.table,
                                     net::quote_reply(reader_error, reply.secrets),
                                     net::quote_reply(reply.body, reply.secrets)),
                         reply.secrets));
}

}  // namespace zemlo::cloud
