/*
 * Carries out sign-in by e-mail code and answers questions about the current session. Sending a
 * code yields a verification id; the page returns that id with the code and address, and the
 * verified pair gives a token used to sign in or, failing that, sign up. The token reply,
 * completed from the user's profile where possible, becomes the session under the session lock.
 * The two session queries go through ensure_valid_session and answer a missing session with JSON
 * null rather than an error.
 */
#include "commands/auth.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "auth/auth_client.h"
#include "auth/session_validity.h"
#include "core/text.h"

namespace zemlo::commands {
namespace {

using nlohmann::ordered_json;

constexpr std::string_view kSendPath = "/auth/v1/verification";
constexpr std::string_view kVerifyPath = "/auth/v1/verification/verify";
constexpr std::string_view kSignInPath = "/auth/v1/signin";
constexpr std::string_view kSignUpPath = "/auth/v1/signup";

std::string trimmed(std::string_view s) {
    return std::string(text::trim(s));
}

// Only the presence of an '@' matters, so "@" alone passes; whether the address exists is left to
// the service.
bool has_at(std::string_view email) {
    return email.find('@') != std::string_view::npos;
}

Result<auth::TokenResponse> sign_in(const std::string& verification_token) {
    const auto headers = ZTRY(auth::auth_headers());
    ordered_json body;
    body["verification_token"] = verification_token;
    return auth::post_for_token(kSignInPath, headers, body);
}

Result<auth::TokenResponse> sign_up(const std::string& email,
                                    const std::string& verification_token) {
    const auto headers = ZTRY(auth::auth_headers());
    ordered_json body;
    body["email"] = email;
    body["verification_token"] = verification_token;
    return auth::post_for_token(kSignUpPath, headers, body);
}

}  // namespace

Result<std::string> auth_send_email_code(const InvokeCall& call) {
    const auto args = args_of(call, "auth_send_email_code");
    const std::string email = trimmed(ZTRY(args.required_text("email")));
    if (!has_at(email)) return make_error("邮箱格式无效");

    const auto headers = ZTRY(auth::auth_headers());
    ordered_json body;
    body["email"] = email;
    body["target"] = "ANY";
    const auth::AuthReply reply = ZTRY(auth::post_json(kSendPath, headers, body));
    auto sent = auth::read_verification_send(reply.text);
    if (!sent.ok()) return auth::decode_error(kSendPath, sent.error(), reply);

    ordered_json answer;
    answer["verificationId"] = sent.value().verification_id;
    answer["expiresIn"] = sent.value().expires_in;
    // isUser stays in the answer even when the service did not say: it is then null, not absent.
    answer["isUser"] = sent.value().is_user ? ordered_json(*sent.value().is_user) : ordered_json();
    return json::compact(answer);
}

Result<std::string> auth_verify_email_code(const InvokeCall& call) {
    const auto args = args_of(call, "auth_verify_email_code");
    // Trimming comes before the emptiness check, so a code of blanks counts as empty and no
    // request is made.
    const std::string verification_id = trimmed(ZTRY(args.required_text("verificationId")));
    const std::string code = trimmed(ZTRY(args.required_text("code")));
    std::string email = trimmed(ZTRY(args.required_text("email")));
    if (verification_id.empty() || code.empty())
        return make_error("verification_id 与验证码不能为空");
    if (!has_at(email)) return make_error("邮箱格式无效");

    const auto headers = ZTRY(auth::auth_headers());
    ordered_json body;
    body["verification_id"] = verification_id;
    body["verification_code"] = code;
    const auth::AuthReply verify_reply = ZTRY(auth::post_json(kVerifyPath, headers, body));
    auto verified = auth::read_verification_verify(verify_reply.text);
    if (!verified.ok()) return auth::decode_error(kVerifyPath, verified.error(), verify_reply);
    const std::string& verification_token = verified.value().verification_token;

    // Signing up whenever signing in fails is what registers a new address.
    bool is_new_user = false;
    // Both attempts present the same verification token; a second failure reports both errors,
    // since either may be the real cause.
    auto token = sign_in(verification_token);
    if (!token.ok()) {
        auto signed_up = sign_up(email, verification_token);
        if (!signed_up.ok()) {
            return make_error(
                fmt::format("登录失败: {}；注册失败: {}", token.error(), signed_up.error()));
        }
        token = signed_up.take();
        is_new_user = true;
    }
    auth::TokenResponse reply = token.take();

    // Best effort: when the profile cannot be fetched, the typed address and the token's own `sub`
    // stand.
    if (auto me = auth::fetch_user_me(reply.access_token); me.ok()) {
        const auto& user = me.value();
        if (user.email && !user.email->empty()) email = *user.email;
        // `sub` is considered only when user_id is absent; an empty user_id leaves reply.sub as it
        // was.
        const auto& id = user.user_id ? user.user_id : user.sub;
        if (id && !id->empty()) reply.sub = *id;
    }

    // Locked after the requests above, so none of them runs under the lock, and before the session
    // is built from the token.
    auto lock = auth::lock_session();
    auth::AuthUser user = ZTRY(auth::session_from_token(reply, email));
    // session_from_token is not told of the sign-up, so the flag is added to its result before
    // serialising.
    user.is_new_user = is_new_user;
    return json::compact(auth::to_json(user));
}

Result<std::string> auth_get_current_user(const InvokeCall&) {
    const auto user = ZTRY(auth::ensure_valid_session());
    if (!user) return std::string("null");
    return json::compact(auth::to_json(*user));
}

Result<std::string> auth_get_session(const InvokeCall&) {
    const auto user = ZTRY(auth::ensure_valid_session());
    if (!user) return std::string("null");
    // Only uid and email come from the session; the other members are the same for each user.
    ordered_json summary;
    summary["uid"] = user->uid;
    summary["email"] = user->email;
    summary["occupations"] = ordered_json::array();
    summary["subscription"] = "free";
    summary["subscriptionExpiry"] = nullptr;
    return json::compact(summary);
}

Result<std::string> auth_logout(const InvokeCall&) {
    auth::sign_out();
    return std::string("null");
}

}  // namespace zemlo::commands
