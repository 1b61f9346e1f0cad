/*
 * Sends the sign-in requests and turns replies into records, errors or a stored session. The
 * public calls build their headers and go through exchange(), which performs the request and sorts
 * the outcome into transport failure, refusal or a 2xx reply. That reply carries the secrets its
 * request sent, because a later decoding error may quote text that repeats them. Callers check
 * headers first, so an unusable value fails before anything is sent. session_from_token() is the
 * separate last step that writes to the session store.
 */
#include "auth/auth_client.h"

#include <limits>
#include <variant>

#include <fmt/format.h>

#include "auth/auth_config.h"
#include "auth/device_id.h"
#include "auth/session_store.h"
#include "core/json.h"
#include "net/headers.h"
#include "net/status.h"

namespace zemlo::auth {
namespace {

constexpr std::string_view kUserMePath = "/auth/v1/user/me";
constexpr std::string_view kBadHeaderValue = "failed to parse header value";
// In seconds, like the expires_in it is compared with.
constexpr std::int64_t kMinTokenLifetime = 60;

// Checks the value before appending, so a failure leaves `headers` unchanged. The error names the
// value by `what` and never shows it, since it may be a token.
Result<void> add_header(net::HeaderList& headers, std::string name, std::string value,
                        std::string_view what) {
    if (!net::is_valid_header_value(value))
        return make_error(fmt::format("无效的 {}: {}", what, kBadHeaderValue));
    headers.emplace_back(std::move(name), std::move(value));
    return {};
}

Result<void> add_device_id(net::HeaderList& headers) {
    std::string id = ZTRY(get_or_create_device_id());
    return add_header(headers, "x-device-id", std::move(id), "device-id");
}

// The one place that talks to the network. `path` is appended directly to a base without a
// trailing slash, so it must begin with one.
Result<AuthReply> exchange(std::string method, std::string_view path, net::HeaderList headers,
                           std::string body) {
    net::Request request;
    request.method = std::move(method);
    request.url = auth_base_url() + std::string(path);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.max_body_bytes = net::kMaxReplyBytes;
    request.total_timeout = net::default_overall_limit();
    auto outcome = net::perform(request);
    if (auto* failure = std::get_if<net::Failure>(&outcome)) {
        // Tells a reply that broke off while its body was being read from a request that failed
        // otherwise.
        if (failure->kind == net::FailureKind::ReadBody)
            return make_error(fmt::format("读取 Auth 响应失败 ({}): {}", path, failure->message));
        return make_error(fmt::format("Auth 请求失败 ({}): {}", path, failure->message));
    }
    const auto& response = std::get<net::Response>(outcome);
    // The secrets are collected before the status is checked, because the error text of a refusal
    // needs them too.
    AuthReply reply{response.text_lossy(), net::SecretValues::of(request)};
    if (!response.is_success())
        return make_error(api_error_text(response.status, reply.text, reply.secrets));
    return reply;
}

// Signed overflow is undefined in C++, so the builtin detects it instead. A sum can overflow only
// when both operands have the same sign, so the sign of `b` alone tells which limit applies.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

}  // namespace

Result<net::HeaderList> auth_headers() {
    net::HeaderList headers;
    headers.emplace_back("Content-Type", "application/json");
    ZTRY(add_header(headers, "Authorization", "Bearer " + publishable_key(), "Publishable Key"));
    ZTRY(add_device_id(headers));
    return headers;
}

Result<AuthReply> post_json(std::string_view path, const net::HeaderList& headers,
                            const nlohmann::ordered_json& body) {
    return exchange("POST", path, headers, json::compact(body));
}

// Hides credentials in layers. redact_body() works on the whole reply before quote_reply() cuts
// it; the finished text is then checked against the reply again, because the reader's message may
// quote a piece of it, and finally against what the request sent.
Error decode_error(std::string_view path, std::string_view message, const AuthReply& reply,
                   std::span<const std::string_view> positional) {
    const net::SecretValues& secrets = reply.secrets;
    const std::string text = fmt::format(
        "Auth 响应反序列化失败 ({}): {}; body={}", path, net::quote_reply(message, secrets),
        net::quote_reply(net::redact_body(reply.text, positional), secrets));
    return make_error(net::redact_text(net::redact_quoting(text, reply.text, positional), secrets));
}

Result<TokenResponse> post_for_token(std::string_view path, const net::HeaderList& headers,
                                     const nlohmann::ordered_json& body) {
    const AuthReply reply = ZTRY(post_json(path, headers, body));
    auto token = read_token_response(reply.text);
    // A token reply may come as an array of its members in this order.
    static constexpr std::string_view kTokenMembers[] = {"access_token", "refresh_token",
                                                         "expires_in", "sub"};
    // The names must follow the order of TokenResponse::schema(). In array form a value has no key
    // beside it, so its position is all that marks it as a token.
    if (!token.ok()) return decode_error(path, token.error(), reply, kTokenMembers);
    return token.take();
}

// Builds its own headers, as auth_headers() would put the publishable key where the user's token
// belongs. The device id is still sent.
Result<UserMeResponse> fetch_user_me(std::string_view access_token) {
    net::HeaderList headers;
    headers.emplace_back("Content-Type", "application/json");
    ZTRY(add_header(headers, "Authorization", "Bearer " + std::string(access_token),
                    "access_token"));
    ZTRY(add_device_id(headers));
    const AuthReply reply = ZTRY(exchange("GET", kUserMePath, std::move(headers), {}));
    auto me = read_user_me(reply.text);
    if (!me.ok()) return decode_error(kUserMePath, me.error(), reply);
    return me.take();
}

// A body {"error":"invalid_grant","message":"expired"} gives the tag invalid_grant and the detail
// expired. A body {} is readable too, as all its members are optional; the tag is then the status
// and the detail the whole body. Text that cannot be read as such a record, such as an HTML page,
// takes the HTTP form.
std::string api_error_text(int status, std::string_view body, const net::SecretValues& secrets) {
    auto parsed = read_api_error(body);
    if (!parsed.ok())
        return net::redact_text(fmt::format("Auth API HTTP {}: {}", net::status_text(status),
                                            net::quote_reply(body, secrets)),
                                secrets);
    const ApiErrorBody& e = parsed.value();
    const std::string tag = e.error ? *e.error : e.code ? *e.code : net::status_text(status);
    const std::string detail = e.error_description ? *e.error_description
                               : e.message         ? *e.message
                                                   : std::string(body);
    const std::string text = fmt::format("Auth API 错误 [{}]: {}", net::quote_reply(tag, secrets),
                                         net::quote_reply(detail, secrets));
    return net::redact_text(net::redact_quoting(text, body), secrets);
}

// Gives a user only once the session is saved; a failed save is returned as the error. The user is
// never marked as new here, so a caller that knows better must set that itself.
Result<AuthUser> session_from_token(const TokenResponse& token, std::string_view email,
                                    const Clock& clock) {
    const std::int64_t now = unix_seconds(clock);
    StoredSession session;
    session.uid = token.sub && !token.sub->empty() ? *token.sub : "unknown";
    // An expires_in of 3600 gives now + 3600, while 0 or -5 gives now + 60, so a fresh token is
    // never stored as already expired. A huge value stops at the largest integer instead of
    // wrapping into the past.
    session.expires_at = saturating_add(now, std::max(token.expires_in, kMinTokenLifetime));
    // Starts anew with every token reply, whatever lifetime the access token has.
    session.refresh_expires_at = now + kRefreshWindowSeconds;
    session.access_token = token.access_token;
    session.refresh_token = token.refresh_token;
    session.email = std::string(email);
    ZTRY(save_session(session));
    return AuthUser{session.uid, session.email, false};
}

}  // namespace zemlo::auth
