/*
 * Describes the sign-in records once, as plain structs whose schema() ties each JSON name to a
 * member. The generic record code reads that table at parse or write time, so the structs hold no
 * parsing logic. Required members make a reply without them fail, while optional ones stay empty
 * and leave the choice of a fallback to the caller. The order of entries in a schema matters,
 * because replies may also come as arrays.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/record_schema.h"
#include "core/result.h"

// Records exchanged with the sign-in service and handed to the page. Replies are read as JSON
// objects (unknown members ignored, a repeated member refused) or as arrays of their members in
// order; the reader's messages name them "struct <Name>" and carry no member path.
namespace zemlo::auth {

using record::defaulted;
using record::optional;
using record::required;

// Applied to the reply records through with(). Array form makes the position of a schema entry
// part of the format.
inline constexpr record::Style kRecordStyle{.array_form = true, .member_paths = false};

// The signed-in user as the session code passes it on and the sign-in commands answer it.
struct AuthUser {
    std::string uid;
    std::string email;
    bool is_new_user = false;

    // Keeps the default style, unlike the replies below. The JSON name isNewUser differs from the
    // C++ member's.
    static constexpr auto schema() {
        return record::Schema{
            "AuthUser",
            required("uid", &AuthUser::uid),
            required("email", &AuthUser::email),
            required("isNewUser", &AuthUser::is_new_user),
        };
    }
};
// {"uid","email","isNewUser"}.
nlohmann::ordered_json to_json(const AuthUser& user);

// Reply of every token-issuing endpoint (sign-in, sign-up, refresh).
struct TokenResponse {
    std::string access_token;
    std::string refresh_token;
    // Lifetime in seconds from receipt, not a point in time; session_from_token() adds it to the
    // current time.
    std::int64_t expires_in = 0;
    std::optional<std::string> sub;

    // ["a","r",3600,"u"] reads as access token, refresh token, lifetime and sub. Inserting or
    // reordering entries changes what such an array means, and kTokenMembers in auth_client.cpp
    // must change with it.
    static constexpr auto schema() {
        using R = TokenResponse;
        return record::Schema{
            "TokenResponse",
            required("access_token", &R::access_token),
            required("refresh_token", &R::refresh_token),
            required("expires_in", &R::expires_in),
            optional("sub", &R::sub),
        }
            .with(kRecordStyle);
    }
};

// With all members optional, even {} reads successfully, so a caller must check that the member it
// needs is there.
struct UserMeResponse {
    std::optional<std::string> sub;
    std::optional<std::string> user_id;
    std::optional<std::string> email;

    static constexpr auto schema() {
        using R = UserMeResponse;
        return record::Schema{
            "UserMeResponse",
            optional("sub", &R::sub),
            optional("user_id", &R::user_id),
            optional("email", &R::email),
        }
            .with(kRecordStyle);
    }
};

// No member is required, so an error object with any subset of them is readable. api_error_text()
// prefers `error` to `code`, and `error_description` to `message`.
struct ApiErrorBody {
    std::optional<std::string> error;
    std::optional<std::string> error_description;
    std::optional<std::string> message;
    std::optional<std::string> code;

    static constexpr auto schema() {
        using R = ApiErrorBody;
        return record::Schema{
            "ApiErrorBody",
            optional("error", &R::error),
            optional("error_description", &R::error_description),
            optional("message", &R::message),
            optional("code", &R::code),
        }
            .with(kRecordStyle);
    }
};

struct VerificationSendResponse {
    std::string verification_id;
    std::int64_t expires_in = 0;
    // Empty means the service did not say, which differs from false.
    std::optional<bool> is_user;

    static constexpr auto schema() {
        using R = VerificationSendResponse;
        return record::Schema{
            "VerificationSendResponse",
            required("verification_id", &R::verification_id),
            required("expires_in", &R::expires_in),
            optional("is_user", &R::is_user),
        }
            .with(kRecordStyle);
    }
};

// In array form this is an array of one string.
struct VerificationVerifyResponse {
    std::string verification_token;

    static constexpr auto schema() {
        using R = VerificationVerifyResponse;
        return record::Schema{"VerificationVerifyResponse",
                              required("verification_token", &R::verification_token)}
            .with(kRecordStyle);
    }
};

// The error message of these readers may quote the reply, so pass it through decode_error() before
// showing it.
[[nodiscard]] Result<TokenResponse> read_token_response(std::string_view text);
[[nodiscard]] Result<UserMeResponse> read_user_me(std::string_view text);
[[nodiscard]] Result<ApiErrorBody> read_api_error(std::string_view text);
[[nodiscard]] Result<VerificationSendResponse> read_verification_send(std::string_view text);
[[nodiscard]] Result<VerificationVerifyResponse> read_verification_verify(std::string_view text);

}  // namespace zemlo::auth
