/*
 * Binds each record type to the generic JSON reader or writer, which takes member names and rules
 * from the type's schema(), so a member added there needs no change here.
 */
#include "auth/auth_records.h"

namespace zemlo::auth {

nlohmann::ordered_json to_json(const AuthUser& user) {
    return record::write(user);
}

Result<TokenResponse> read_token_response(std::string_view text) {
    return record::parse<TokenResponse>(text);
}

Result<UserMeResponse> read_user_me(std::string_view text) {
    return record::parse<UserMeResponse>(text);
}

Result<ApiErrorBody> read_api_error(std::string_view text) {
    return record::parse<ApiErrorBody>(text);
}

Result<VerificationSendResponse> read_verification_send(std::string_view text) {
    return record::parse<VerificationSendResponse>(text);
}

Result<VerificationVerifyResponse> read_verification_verify(std::string_view text) {
    return record::parse<VerificationVerifyResponse>(text);
}

}  // namespace zemlo::auth
