#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

// Records exchanged with the sign-in service and handed to the page. Replies are read as JSON
// objects (unknown members ignored, a repeated member refused) or as arrays of their fields in
// order; the reader's messages name them "struct <Name>".
namespace zemlo::auth {

// The signed-in user as the session code passes it on and the sign-in commands answer it.
struct AuthUser {
    std::string uid;
    std::string email;
    bool is_new_user = false;
};
// {"uid","email","isNewUser"}.
nlohmann::ordered_json to_json(const AuthUser& user);

// Reply of every token-issuing endpoint (sign-in, sign-up, refresh).
struct TokenResponse {
    std::string access_token;
    std::string refresh_token;
    std::int64_t expires_in = 0;
    std::optional<std::string> sub;
};

struct UserMeResponse {
    std::optional<std::string> sub;
    std::optional<std::string> user_id;
    std::optional<std::string> email;
};

struct ApiErrorBody {
    std::optional<std::string> error;
    std::optional<std::string> error_description;
    std::optional<std::string> message;
    std::optional<std::string> code;
};

struct VerificationSendResponse {
    std::string verification_id;
    std::int64_t expires_in = 0;
    std::optional<bool> is_user;
};

struct VerificationVerifyResponse {
    std::string verification_token;
};

[[nodiscard]] Result<TokenResponse> read_token_response(std::string_view text);
[[nodiscard]] Result<UserMeResponse> read_user_me(std::string_view text);
[[nodiscard]] Result<ApiErrorBody> read_api_error(std::string_view text);
[[nodiscard]] Result<VerificationSendResponse> read_verification_send(std::string_view text);
[[nodiscard]] Result<VerificationVerifyResponse> read_verification_verify(std::string_view text);

}  // namespace zemlo::auth
