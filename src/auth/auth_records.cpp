#include "auth/auth_records.h"

#include "auth/record_form.h"
#include "core/json.h"
#include "core/record.h"

namespace zemlo::auth {

nlohmann::ordered_json to_json(const AuthUser& user) {
    nlohmann::ordered_json j;
    j["uid"] = user.uid;
    j["email"] = user.email;
    j["isNewUser"] = user.is_new_user;
    return j;
}

Result<TokenResponse> read_token_response(std::string_view text) {
    const auto value = ZTRY(json::parse_strict(text));
    const auto object = ZTRY(record_object(
        value, {"access_token", "refresh_token", "expires_in", "sub"}, "TokenResponse"));
    const RecordReader r(object, "TokenResponse");
    TokenResponse t;
    t.access_token = ZTRY(r.required_text("access_token"));
    t.refresh_token = ZTRY(r.required_text("refresh_token"));
    t.expires_in = ZTRY(r.required_i64("expires_in"));
    t.sub = ZTRY(r.text("sub"));
    return t;
}

Result<UserMeResponse> read_user_me(std::string_view text) {
    const auto value = ZTRY(json::parse_strict(text));
    const auto object = ZTRY(record_object(value, {"sub", "user_id", "email"}, "UserMeResponse"));
    const RecordReader r(object, "UserMeResponse");
    UserMeResponse u;
    u.sub = ZTRY(r.text("sub"));
    u.user_id = ZTRY(r.text("user_id"));
    u.email = ZTRY(r.text("email"));
    return u;
}

Result<ApiErrorBody> read_api_error(std::string_view text) {
    const auto value = ZTRY(json::parse_strict(text));
    const auto object = ZTRY(
        record_object(value, {"error", "error_description", "message", "code"}, "ApiErrorBody"));
    const RecordReader r(object, "ApiErrorBody");
    ApiErrorBody b;
    b.error = ZTRY(r.text("error"));
    b.error_description = ZTRY(r.text("error_description"));
    b.message = ZTRY(r.text("message"));
    b.code = ZTRY(r.text("code"));
    return b;
}

Result<VerificationSendResponse> read_verification_send(std::string_view text) {
    const auto value = ZTRY(json::parse_strict(text));
    const auto object = ZTRY(record_object(value, {"verification_id", "expires_in", "is_user"},
                                           "VerificationSendResponse"));
    const RecordReader r(object, "VerificationSendResponse");
    VerificationSendResponse v;
    v.verification_id = ZTRY(r.required_text("verification_id"));
    v.expires_in = ZTRY(r.required_i64("expires_in"));
    v.is_user = ZTRY(r.boolean("is_user"));
    return v;
}

Result<VerificationVerifyResponse> read_verification_verify(std::string_view text) {
    const auto value = ZTRY(json::parse_strict(text));
    const auto object =
        ZTRY(record_object(value, {"verification_token"}, "VerificationVerifyResponse"));
    const RecordReader r(object, "VerificationVerifyResponse");
    VerificationVerifyResponse v;
    v.verification_token = ZTRY(r.required_text("verification_token"));
    return v;
}

}  // namespace zemlo::auth
