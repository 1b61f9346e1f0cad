/*
 * Plays an e-mail code sign-in service with its state in memory. A sent code is exchanged for a
 * verification token, which sign-in or sign-up spends for an access token and a refresh token;
 * refreshing spends the latter for a new pair. The route handlers and the FakeAuthService object
 * share one State behind one mutex, so a test can inspect or steer what the routes do. Callbacks
 * are copied under the lock and called after it is released.
 */
#include "auth_service.h"

#include <cctype>
#include <map>
#include <mutex>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zemlo::fake_cloud {

namespace {

using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

// In seconds, counted from the moment the code is made.
constexpr std::int64_t kVerificationLifetime = 600;

std::int64_t now_seconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

HttpReply json_reply(int status, const ordered_json& value) {
    return HttpReply::json(status, value.dump());
}

HttpReply refusal(int status, std::string_view error, std::string_view description) {
    return json_reply(status, {{"error", error}, {"error_description", description}});
}

// The value of `key` in the query of `target`, percent-decoded.
std::string query_value(const std::string& target, std::string_view key) {
    // Walks the pairs from left to right and returns the first match; a missing key and an empty
    // value both give an empty string.
    const auto q = target.find('?');
    if (q == std::string::npos) return {};
    std::string_view query = std::string_view(target).substr(q + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto eq = pair.find('=');
        // Keys are compared undecoded, and a pair without "=" is passed over even when its name
        // matches.
        if (pair.substr(0, eq) != key || eq == std::string_view::npos) continue;
        std::string out;
        std::string_view raw = pair.substr(eq + 1);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '%' && i + 2 < raw.size() &&
                std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                out.push_back(
                    static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(raw[i] == '+' ? ' ' : raw[i]);
            }
        }
        return out;
    }
    return {};
}

}  // namespace

// Everything here is guarded by `mu`. The member functions do not lock it themselves: the caller
// must hold it already, and since the mutex is not recursive, locking again inside them would hang
// or worse.
struct FakeAuthService::State {
    struct Verification {
        std::string email;
        std::string code;
        std::int64_t expires_at = 0;
        bool verified = false;
    };
    struct Access {
        std::string sub;
        std::int64_t expires_at = 0;
    };

    // Mutable so that read_code can lock it through a const State.
    mutable std::mutex mu;
    std::mt19937_64 rng{std::random_device{}()};
    std::map<std::string, Verification> verifications;   // by verification id
    // Points at the latest verification of each address for reading codes back. Sending another
    // code does not end the earlier ones, which are still found by their id.
    std::map<std::string, std::string> newest;           // e-mail -> verification id
    std::map<std::string, std::string> verified_tokens;  // verification token -> e-mail
    std::map<std::string, std::string> users;            // e-mail -> sub
    // The inverse of `users`; user_for writes both together, and user_me relies on finding each
    // issued sub here.
    std::map<std::string, std::string> emails;           // sub -> e-mail
    std::map<std::string, Access> access_tokens;
    std::map<std::string, std::string> refresh_tokens;  // unused refresh token -> sub
    std::int64_t access_lifetime = 3600;
    std::function<void()> refresh_hold;
    std::function<void(const std::string&, const std::string&)> code_listener;
    std::function<void(const std::string&)> sign_up_listener;
    int refresh_requests = 0;
    int next_user = 1;

    // Gives two characters per byte, so random_hex(16) has 32. It advances the shared generator,
    // which is one reason to hold the lock.
    std::string random_hex(int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += fmt::format("{:02x}", static_cast<unsigned>(rng() & 0xFF));
        return out;
    }

    // Finds or creates: a known address keeps its sub, a new one gets the next number, starting
    // with user-0001.
    std::string user_for(const std::string& email) {
        auto it = users.find(email);
        if (it != users.end()) return it->second;
        std::string sub = fmt::format("user-{:04}", next_user++);
        users[email] = sub;
        emails[sub] = email;
        return sub;
    }

    // Adds a pair without touching earlier ones, so a user can hold several sessions at once. The
    // access token's end is fixed here, from the lifetime in force at this moment.
    ordered_json issue(const std::string& sub) {
        std::string access = "at-" + random_hex(16);
        std::string refresh = "rt-" + random_hex(16);
        access_tokens[access] = {sub, now_seconds() + access_lifetime};
        refresh_tokens[refresh] = sub;
        return {{"token_type", "Bearer"},
                {"access_token", access},
                {"refresh_token", refresh},
                {"expires_in", access_lifetime},
                {"sub", sub}};
    }
};

namespace {

using State = FakeAuthService::State;

// Text that does not parse and JSON that is not an object both come back as an empty optional.
std::optional<ordered_json> json_body(const HttpRequest& r) {
    auto v = ordered_json::parse(r.body, nullptr, false);
    if (v.is_discarded() || !v.is_object()) return std::nullopt;
    return v;
}

// An absent member and one that is not a string both read as empty. No token or verification id is
// ever empty, so the lookups then fail with their ordinary refusal.
std::string text_member(const ordered_json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only the presence of a bearer value and a device id is tested; 7 is the length of "Bearer ", so
// at least one character must follow it.
bool has_client_credentials(const HttpRequest& r) {
    const std::string auth = r.header("Authorization");
    return auth.starts_with("Bearer ") && auth.size() > 7 && !r.header("x-device-id").empty();
}

HttpReply send_code(State& s, const HttpRequest& r) {
    auto body = json_body(r);
    const std::string email = body ? text_member(*body, "email") : std::string();
    if (email.find('@') == std::string::npos)
        return refusal(400, "invalid_argument", "email is invalid");
    std::string code;
    std::function<void(const std::string&, const std::string&)> listener;
    HttpReply reply;
    {
        std::lock_guard lock(s.mu);
        std::string id = "verif-" + s.random_hex(8);
        // Padded to six digits: 42 is sent as 000042. The code is compared as text later, so the
        // zeros count.
        code = fmt::format("{:06}", s.rng() % 1000000);
        s.verifications[id] = {email, code, now_seconds() + kVerificationLifetime, false};
        s.newest[email] = id;
        listener = s.code_listener;
        // `is_user` tells the client whether to go on with sign-in or with sign-up.
        reply = json_reply(200, {{"verification_id", id},
                                 {"expires_in", kVerificationLifetime},
                                 {"is_user", s.users.count(email) == 1}});
    }
    // Called after the lock is released, so the listener may call back into the service, for
    // example last_code, without a deadlock.
    if (listener) listener(email, code);
    return reply;
}

HttpReply verify_code(State& s, const HttpRequest& r) {
    auto body = json_body(r);
    if (!body) return refusal(400, "invalid_argument", "body must be a JSON object");
    std::lock_guard lock(s.mu);
    auto it = s.verifications.find(text_member(*body, "verification_id"));
    if (it == s.verifications.end()) return refusal(400, "not_found", "verification not found");
    auto& v = it->second;
    // A used verification is reported as used even when it has also expired, because this test
    // comes first.
    if (v.verified) return refusal(400, "invalid_argument", "verification already used");
    // The code still works during the second in which it expires.
    if (v.expires_at < now_seconds())
        return refusal(400, "deadline_exceeded", "verification code expired");
    // A wrong code changes nothing, so the client can try again with the same verification id.
    if (text_member(*body, "verification_code") != v.code)
        return refusal(400, "invalid_argument", "verification code mismatch");
    v.verified = true;
    std::string token = "vt-" + s.random_hex(16);
    s.verified_tokens[token] = v.email;
    return json_reply(200, {{"verification_token", token}, {"expires_in", kVerificationLifetime}});
}

HttpReply sign_in(State& s, const HttpRequest& r) {
    auto body = json_body(r);
    std::lock_guard lock(s.mu);
    auto it = s.verified_tokens.find(body ? text_member(*body, "verification_token") : "");
    if (it == s.verified_tokens.end())
        return refusal(400, "invalid_argument", "verification token is invalid");
    auto user = s.users.find(it->second);
    // Returns before the token is erased, so a client that learns here that the address is unknown
    // can spend the same token on sign-up.
    if (user == s.users.end()) return refusal(404, "not_found", "user not found");
    const std::string sub = user->second;
    // The sub was copied from `users` beforehand; `it` must not be used after this.
    s.verified_tokens.erase(it);
    return json_reply(200, s.issue(sub));
}

HttpReply sign_up(State& s, const HttpRequest& r) {
    auto body = json_body(r);
    if (!body) return refusal(400, "invalid_argument", "body must be a JSON object");
    std::function<void(const std::string&)> listener;
    std::string sub;
    HttpReply reply;
    {
        std::lock_guard lock(s.mu);
        auto it = s.verified_tokens.find(text_member(*body, "verification_token"));
        if (it == s.verified_tokens.end())
            return refusal(400, "invalid_argument", "verification token is invalid");
        if (it->second != text_member(*body, "email"))
            return refusal(400, "invalid_argument", "email does not match the verification");
        // The token survives this refusal as well and can still be used to sign in.
        if (s.users.count(it->second) == 1)
            return refusal(409, "already_exists", "user already exists");
        // Must come before the erase, since `it->second` is the address being registered.
        sub = s.user_for(it->second);
        s.verified_tokens.erase(it);
        reply = json_reply(200, s.issue(sub));
        listener = s.sign_up_listener;
    }
    if (listener) listener(sub);
    return reply;
}

HttpReply refresh(State& s, const HttpRequest& r) {
    // The hold is copied and run without the lock, so a test can stall a refresh here while other
    // requests are still served.
    std::function<void()> hold;
    {
        std::lock_guard lock(s.mu);
        hold = s.refresh_hold;
    }
    if (hold) hold();
    auto body = json_body(r);
    std::lock_guard lock(s.mu);
    // Counted after the hold, so a stalled request does not show yet. Refused grants count too,
    // but not requests that post_route turned away.
    ++s.refresh_requests;
    HttpReply reply;
    if (!body || text_member(*body, "grant_type") != "refresh_token") {
        reply = refusal(400, "unsupported_grant_type", "grant_type must be refresh_token");
    } else if (auto it = s.refresh_tokens.find(text_member(*body, "refresh_token"));
               it == s.refresh_tokens.end()) {
        reply = refusal(400, "invalid_grant", "refresh token is invalid or already used");
    } else {
        // Copied because the erase destroys the string. Each refresh token works once: a second
        // request with it gets invalid_grant, while access tokens issued earlier stay valid until
        // they expire.
        const std::string sub = it->second;
        s.refresh_tokens.erase(it);
        reply = json_reply(200, s.issue(sub));
    }
    return reply;
}

HttpReply user_me(State& s, const HttpRequest& r) {
    const std::string auth = r.header("Authorization");
    std::lock_guard lock(s.mu);
    // Without the "Bearer " prefix the lookup is skipped, and the request is refused like one with
    // an unknown token.
    auto it =
        auth.starts_with("Bearer ") ? s.access_tokens.find(auth.substr(7)) : s.access_tokens.end();
    if (it == s.access_tokens.end() || it->second.expires_at < now_seconds())
        return refusal(401, "invalid_token", "access token is invalid or expired");
    const std::string& sub = it->second.sub;
    return json_reply(200, {{"sub", sub}, {"user_id", sub}, {"email", s.emails[sub]}});
}

// Lets a test fetch a code over HTTP instead of from a mailbox. It reports the newest code even if
// that has been used or has expired.
HttpReply read_code(const State& s, const HttpRequest& r) {
    const std::string email = query_value(r.target, "email");
    std::lock_guard lock(s.mu);
    auto it = s.newest.find(email);
    if (it == s.newest.end()) return refusal(404, "not_found", "no verification for this address");
    // at() finds the entry because send_code stores both under one lock and nothing removes
    // verifications.
    return json_reply(200, {{"email", email},
                            {"verificationId", it->second},
                            {"code", s.verifications.at(it->second).code}});
}

using Route = HttpReply (*)(State&, const HttpRequest&);

// Wraps a route with the checks shared by the POST endpoints; the method is tested before the
// credentials. The handler owns a share of the state, so the state lives at least as long as the
// handler.
Handler post_route(std::shared_ptr<State> state, Route route, bool needs_client) {
    return [state = std::move(state), route, needs_client](const HttpRequest& r) {
        if (r.method != "POST") return refusal(405, "method_not_allowed", "use POST");
        if (needs_client && !has_client_credentials(r))
            return refusal(401, "unauthenticated", "missing publishable key or device id");
        return route(*state, r);
    };
}

}  // namespace

std::optional<std::string> FakeAuthService::last_code(const std::string& email) const {
    std::lock_guard lock(state_->mu);
    auto it = state_->newest.find(email);
    if (it == state_->newest.end()) return std::nullopt;
    return state_->verifications.at(it->second).code;
}

// Follows the same expiry rule as user_me, so a test sees the answer that a client would get.
std::optional<std::string> FakeAuthService::user_of_token(const std::string& access_token) const {
    std::lock_guard lock(state_->mu);
    auto it = state_->access_tokens.find(access_token);
    if (it == state_->access_tokens.end() || it->second.expires_at < now_seconds())
        return std::nullopt;
    return it->second.sub;
}

int FakeAuthService::refresh_requests() const {
    std::lock_guard lock(state_->mu);
    return state_->refresh_requests;
}

// Affects only tokens issued afterwards. A lifetime of -1 makes them expired from the start,
// whereas 0 leaves them valid for the rest of the current second.
void FakeAuthService::set_access_lifetime(std::int64_t seconds) {
    std::lock_guard lock(state_->mu);
    state_->access_lifetime = seconds;
}

// A refresh that has already copied the earlier hold keeps using it. An empty function removes the
// hold.
void FakeAuthService::set_refresh_hold(std::function<void()> hold) {
    std::lock_guard lock(state_->mu);
    state_->refresh_hold = std::move(hold);
}

// Skips codes and verification tokens, and creates the user if the address is new. No listener is
// called, unlike in sign_up.
FakeAuthService::Tokens FakeAuthService::sign_in_directly(const std::string& email) {
    std::lock_guard lock(state_->mu);
    auto issued = state_->issue(state_->user_for(email));
    return {issued["access_token"], issued["refresh_token"], issued["sub"]};
}

std::pair<std::string, bool> FakeAuthService::register_user(const std::string& email) {
    std::lock_guard lock(state_->mu);
    // Must be read before user_for, which adds the address; the returned flag is true when the
    // user is new.
    const bool known = state_->users.count(email) == 1;
    return {state_->user_for(email), !known};
}

void FakeAuthService::set_code_listener(
    std::function<void(const std::string& email, const std::string& code)> listener) {
    std::lock_guard lock(state_->mu);
    state_->code_listener = std::move(listener);
}

void FakeAuthService::set_sign_up_listener(std::function<void(const std::string& uid)> listener) {
    std::lock_guard lock(state_->mu);
    state_->sign_up_listener = std::move(listener);
}

std::shared_ptr<FakeAuthService> add_auth_service(FakeCloud& cloud) {
    // The handlers and the returned object each hold this pointer, so neither depends on the
    // other's lifetime.
    auto state = std::make_shared<State>();
    cloud.add_handler("/auth/v1/verification", post_route(state, &send_code, true));
    cloud.add_handler("/auth/v1/verification/verify", post_route(state, &verify_code, true));
    cloud.add_handler("/auth/v1/signin", post_route(state, &sign_in, true));
    cloud.add_handler("/auth/v1/signup", post_route(state, &sign_up, true));
    cloud.add_handler("/auth/v1/token", post_route(state, &refresh, true));
    cloud.add_handler("/auth/v1/user/me", [state](const HttpRequest& r) {
        if (r.method != "GET") return refusal(405, "method_not_allowed", "use GET");
        return user_me(*state, r);
    });
    cloud.add_handler("/__auth/code",
                      [state](const HttpRequest& r) { return read_code(*state, r); });
    return std::make_shared<FakeAuthService>(state);
}

}  // namespace zemlo::fake_cloud
