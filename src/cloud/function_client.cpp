/*
 * Sends one cloud function call and turns what comes back into either a checked reply or one error
 * text. The base address and headers are built from the environment for each call, the request is
 * performed, and the reply then passes the status, JSON, unwrapping and envelope checks in turn,
 * the first failure ending the call. Reply text is quoted in errors only through the secrets
 * gathered from the request.
 */
#include "cloud/function_client.h"

#include <utility>
#include <variant>

#include <fmt/format.h>

#include "cloud/reply_json.h"
#include "config/identity.h"
#include "core/env.h"
#include "core/json.h"
#include "core/text.h"
#include "net/headers.h"
#include "net/status.h"

namespace zemlo::cloud {
namespace {

// Returns a view into the caller's text, which must outlive the result.
std::string_view without_trailing_slashes(std::string_view s) {
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

// unwrap_body_envelope, keeping the duplicate note of whichever text the reply came from.
ParsedReply unwrap(ParsedReply reply) {
    if (!reply.value.is_object()) return reply;
    const auto body = reply.value.find("body");
    if (body == reply.value.end() || !body->is_string()) return reply;
    auto inner = parse_reply_text(body->get_ref<const std::string&>());
    // Text that is not JSON leaves the outer reply, with its own duplicate note, as the answer.
    // Only one level is opened: a body inside the inner reply stays as it is.
    if (!inner.ok()) return reply;
    return inner.take();
}

}  // namespace

std::optional<std::string> trim_base_url(std::optional<std::string_view> value,
                                         std::optional<std::string_view> fallback) {
    if (value) {
        // Spaces go first, since a trailing one would hide the slashes: " host/api// " becomes
        // "host/api". A value of "/" ends up empty and moves on to the fallback.
        const std::string_view kept = without_trailing_slashes(text::trim(*value));
        if (!kept.empty()) return std::string(kept);
    }
    if (!fallback) return std::nullopt;
    const std::string_view trimmed = text::trim(*fallback);
    if (trimmed.empty()) return std::nullopt;
    return std::string(without_trailing_slashes(trimmed));
}

std::string cloud_function_base_url() {
    auto raw = env::raw("CLOUDBASE_FUNCTION_BASE_URL");
    // Text that is not valid UTF-8 counts as unset, so the built-in base is used instead of
    // failing the call.
    if (raw && !text::is_valid_utf8(*raw)) raw.reset();
    auto base = trim_base_url(raw ? std::optional<std::string_view>(*raw) : std::nullopt);
    return base ? std::move(*base) : std::string(config::kCloudFunctionBaseUrl);
}

Result<net::HeaderList> cloud_function_headers() {
    net::HeaderList headers{{"Content-Type", "application/json"}};
    const auto token = env::trimmed("CLOUDBASE_HTTP_ACCESS_TOKEN");
    if (!token) return headers;
    std::string value = "Bearer " + *token;
    // A token with a line break, for instance, cannot go into a header. The call stops before
    // anything is sent, and the message leaves the token out.
    if (!net::is_valid_header_value(value)) {
        return make_error("无效的访问令牌: failed to parse header value");
    }
    headers.emplace_back("Authorization", std::move(value));
    return headers;
}

nlohmann::json unwrap_body_envelope(nlohmann::json reply) {
    return unwrap(ParsedReply{std::move(reply), std::nullopt}).value;
}

CloudFunctionReply CloudFunctionReply::read(const nlohmann::json& reply) {
    CloudFunctionReply out;
    if (!reply.is_object()) return out;
    // The type is checked before the value is taken, so 1 or "true" leaves ok false.
    // {"ok":1,"code":"X"} reads as a failure with code X and the default error text.
    if (const auto ok = reply.find("ok"); ok != reply.end() && ok->is_boolean()) {
        out.ok = ok->get<bool>();
    }
    if (const auto code = reply.find("code"); code != reply.end() && code->is_string()) {
        out.code = code->get<std::string>();
    }
    if (const auto error = reply.find("error"); error != reply.end() && error->is_string()) {
        out.error = error->get<std::string>();
    }
    return out;
}

Error cloud_result_decode_error(std::string_view name, std::string_view reader_error,
                                std::string_view body, const net::SecretValues& secrets) {
    // The finished text is redacted as a whole as well, which also covers name, the one part that
    // does not pass through quote_reply.
    return make_error(net::redact_text(
        fmt::format("云函数响应反序列化失败 ({}): {}; body={}", name,
                    net::quote_reply(reader_error, secrets), net::quote_reply(body, secrets)),
        secrets));
}

Result<SuccessfulReply> post_cloud_function(std::string_view name,
                                            const nlohmann::ordered_json& body) {
    net::Request request;
    request.method = "POST";
    request.url = fmt::format("{}/{}", cloud_function_base_url(), name);
    request.headers = ZTRY(cloud_function_headers());
    request.body = json::compact(body);
    request.max_body_bytes = net::kMaxReplyBytes;
    request.total_timeout = net::default_overall_limit();

    net::Outcome outcome = net::perform(request);
    if (const auto* failure = std::get_if<net::Failure>(&outcome)) {
        if (failure->kind == net::FailureKind::ReadBody) {
            return make_error(fmt::format("读取云函数响应失败 ({}): {}", name, failure->message));
        }
        return make_error(fmt::format("云函数请求失败 ({}): {}", name, failure->message));
    }
    auto& response = std::get<net::Response>(outcome);
    // Parsing and error quotes both use this repaired text; response.body has been moved from and
    // must not be read again.
    std::string text = text::take_lossy_utf8(std::move(response.body));
    net::SecretValues secrets = net::SecretValues::of(request);
    // Holds secrets by reference, so it must not be called once they are moved into the result.
    const auto quoting = [&secrets](const std::string& error) {
        return make_error(net::redact_text(error, secrets));
    };
    // Checked before parsing, so an error page that is not JSON is reported by its status and not
    // as bad JSON.
    if (!response.is_success()) {
        return quoting(fmt::format("云函数 HTTP 错误 ({}): status={}, body={}", name,
                                   net::status_text(response.status),
                                   net::quote_reply(text, secrets)));
    }

    auto parsed = parse_reply_text(text);
    if (!parsed.ok()) {
        return quoting(fmt::format("云函数响应不是合法 JSON ({}): {}; body={}", name,
                                   net::quote_reply(parsed.error(), secrets),
                                   net::quote_reply(text, secrets)));
    }
    // Must come before the envelope is read: in {"body":"{\"ok\":true}"} the outer object has no
    // ok and would count as a failure.
    ParsedReply reply = unwrap(parsed.take());
    const CloudFunctionReply envelope = CloudFunctionReply::read(reply.value);
    if (!envelope.ok) {
        return quoting(fmt::format("[{}] {}", net::quote_reply(envelope.code, secrets),
                                   net::quote_reply(envelope.error, secrets)));
    }
    return SuccessfulReply{std::move(reply.value), std::move(text), std::move(reply.duplicate),
                           std::move(secrets)};
}

}  // namespace zemlo::cloud
