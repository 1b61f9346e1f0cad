#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/auth_records.h"
#include "core/clock.h"
#include "core/result.h"
#include "net/http.h"
#include "net/redact.h"

// The sign-in service client: JSON over HTTPS under "/auth/v1". One request per call, ended by the
// HTTP client's stall limit or the overall limit, no retry, nothing kept between calls, nothing
// logged. Error texts never carry a token: bodies quoted in them are redacted, and what the request
// sent is hidden wherever the reply quotes it.
namespace zemlo::auth {

// Content-Type, Authorization "Bearer <publishable key>" and x-device-id (created on first use).
[[nodiscard]] Result<net::HeaderList> auth_headers();

// A 2xx reply's text, with the secrets its request sent.
struct AuthReply {
    std::string text;
    net::SecretValues secrets;
};

// POSTs `body` (compact JSON) to auth_base_url() + path and gives the text of a 2xx reply.
// Failures: "Auth 请求失败 ({path}): …", "读取 Auth 响应失败 ({path}): …", or api_error_text().
[[nodiscard]] Result<AuthReply> post_json(std::string_view path, const net::HeaderList& headers,
                                          const nlohmann::ordered_json& body);

// "Auth 响应反序列化失败 ({path}): {reader's message}; body={body}", credentials hidden (see
// redact_body; `positional` names the members of a reply in array form) and the body cut.
Error decode_error(std::string_view path, std::string_view message, const AuthReply& reply,
                   std::span<const std::string_view> positional = {});

// post_json() read as a TokenResponse.
[[nodiscard]] Result<TokenResponse> post_for_token(std::string_view path,
                                                   const net::HeaderList& headers,
                                                   const nlohmann::ordered_json& body);

// GET "/auth/v1/user/me" with the access token instead of the publishable key.
[[nodiscard]] Result<UserMeResponse> fetch_user_me(std::string_view access_token);

// The error text of a refused request: "Auth API 错误 [{tag}]: {detail}" from a readable error
// body, else "Auth API HTTP {status with reason}: {body}"; `secrets` (what the request sent) and
// credentials hidden, what the reply says cut.
std::string api_error_text(int status, std::string_view body,
                           const net::SecretValues& secrets = {});

// Turns a token reply into the stored session (uid from `sub`, else "unknown"; the access token
// living at least 60 s; a new 30-day refresh window), saves it and gives its user.
[[nodiscard]] Result<AuthUser> session_from_token(const TokenResponse& token,
                                                  std::string_view email,
                                                  const Clock& clock = system_clock());

}  // namespace zemlo::auth
