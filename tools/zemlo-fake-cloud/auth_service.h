#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// The sign-in service under "/auth/v1", stateful:
// - POST /auth/v1/verification {email, target} makes a verification: a fresh id and a random
//   6-digit code per request, valid 600 s and good for one successful verify;
// - POST /auth/v1/verification/verify {verification_id, verification_code} gives a
//   verification_token for the verification's address;
// - POST /auth/v1/signin {verification_token} issues tokens to a known address (404 not_found
//   otherwise, leaving the verification token usable for a sign-up);
// - POST /auth/v1/signup {email, verification_token} registers the address and issues tokens;
// - POST /auth/v1/token {grant_type "refresh_token", refresh_token, client_id} renews; every
//   refresh token is good once, a reused one is refused with 400 invalid_grant;
// - GET /auth/v1/user/me with "Bearer <access token>" gives {sub, user_id, email}.
// The POSTs need an Authorization bearer and an x-device-id header (401 otherwise).
// Tests read the code the "e-mail" would carry with GET /__auth/code?email=<address>, which
// answers {"email","verificationId","code"} of the address's newest verification (404 without).
class FakeAuthService {
public:
    struct Tokens {
        std::string access_token;
        std::string refresh_token;
        std::string sub;
    };

    // The code of the newest verification of `email`.
    std::optional<std::string> last_code(const std::string& email) const;
    // Refresh requests ("/auth/v1/token") answered so far, refused ones included.
    int refresh_requests() const;
    // Lifetime of issued access tokens (expires_in); 3600 s at first.
    void set_access_lifetime(std::int64_t seconds);
    // Runs on the request's thread before the token endpoint looks at a refresh, so that a test
    // can hold one refresh while another caller catches up; none: refreshes go on at once.
    void set_refresh_hold(std::function<void()> hold);
    // The user id an unexpired access token was issued to.
    std::optional<std::string> user_of_token(const std::string& access_token) const;
    // Registers `email` when new and issues it tokens, as a sign-in would.
    Tokens sign_in_directly(const std::string& email);
    // Registers `email` when new; its user id, and whether this call registered it.
    std::pair<std::string, bool> register_user(const std::string& email);
    // Runs for every code the service makes (the "e-mail" it would send), outside its lock.
    void set_code_listener(std::function<void(const std::string& email, const std::string& code)>);
    // Runs for every address a sign-up registers, with its new user id, outside the service's
    // lock and before the sign-up is answered.
    void set_sign_up_listener(std::function<void(const std::string& uid)> listener);

    struct State;
    explicit FakeAuthService(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

// Routes the sign-in service on `cloud`; the service object gives tests its state.
std::shared_ptr<FakeAuthService> add_auth_service(FakeCloud& cloud);

}  // namespace zemlo::fake_cloud
