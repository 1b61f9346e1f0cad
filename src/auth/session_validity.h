#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_records.h"
#include "core/clock.h"
#include "core/result.h"

// When the stored session counts as valid, its renewal, and the check at start-up.
namespace zemlo::auth {

// A session is refreshed before use once now >= expires_at - kValidityMarginSeconds.
inline constexpr std::int64_t kValidityMarginSeconds = 300;

struct TokenPair {
    std::string access_token;
    std::string refresh_token;
};

// One renewal at the sign-in service ("/auth/v1/token"); saves the renewed session unless it was
// signed out or replaced meanwhile. Callers do not hold the session lock: it is taken only around
// reading and saving, never across the request. ensure_valid_session and optional_access_token
// also hold a lock file in the data folder around it, shared with other processes.
[[nodiscard]] Result<TokenPair> refresh_session(std::string_view refresh_token,
                                                const Clock& clock = system_clock());

// The signed-in user of a valid session, refreshed first when it expires within the margin; none
// when nobody is signed in or a refresh was refused for good (the session is then cleared). Fails
// only when the stored session cannot be read, or is gone after a successful refresh.
[[nodiscard]] Result<std::optional<AuthUser>> ensure_valid_session(
    const Clock& clock = system_clock());

// The access token of a valid (if need be refreshed) session; every failure counts as signed out
// and is only logged. Never clears the session.
std::optional<std::string> optional_access_token(const Clock& clock = system_clock());

// Validates the stored session once at start-up: up to 5 attempts, 2 s apart after a failed one.
void startup_session_check(const Clock& clock = system_clock(),
                           Sleeper& sleeper = system_sleeper());

// Starts startup_session_check as a task on the asynchronous runtime without waiting for it (the
// setup hook's last step).
void start_startup_session_check();
// Replaces how that task is started; tests that run the setup hook install a starter that keeps
// the check out of their logs. An empty function restores the runtime task.
void set_startup_check_starter(std::function<void()> starter);

// Whether a refresh failure means the refresh token is no good any more (sign out) rather than a
// passing fault (keep the session).
bool is_definitive_refresh_failure(std::string_view failure);

// Held by whoever reads-and-then-renews, replaces or removes the stored session. Never held
// across a request: callers that find one expiring session share one renewal, so a single-use
// refresh token is never spent twice.
[[nodiscard]] std::unique_lock<std::mutex> lock_session();

// Signs out: removes the stored session under the session lock (never waiting for a renewal).
void sign_out();

// Makes the stored session's uid (read without refreshing or any request) the identity that page
// uids are checked against (auth/signed_in.h). The setup hook installs it.
void install_signed_in_uid_source();

}  // namespace zemlo::auth
