#include "auth/session_validity.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "auth/auth_client.h"
#include "auth/auth_config.h"
#include "auth/data_folder.h"
#include "auth/session_store.h"
#include "auth/signed_in.h"
#include "core/log.h"
#include "core/private_file.h"
#include "core/runtime.h"

namespace zemlo::auth {
namespace {

constexpr std::string_view kTokenPath = "/auth/v1/token";
constexpr const char* kRefreshLockFile = "auth-session.lock";
constexpr int kStartupAttempts = 5;
constexpr std::chrono::milliseconds kStartupRetryDelay{2000};

std::mutex g_session_mu;
std::mutex g_starter_mu;

// Constructed on first use: a test may install its starter before main runs.
std::function<void()>& starter_slot() {
    static std::function<void()> starter;
    return starter;
}

bool is_valid(const StoredSession& s, std::int64_t now) {
    // now < expires_at - margin, written so that no stored value can overflow it.
    return now + kValidityMarginSeconds < s.expires_at;
}

AuthUser user_of(const StoredSession& s) {
    return AuthUser{s.uid, s.email, false};
}

// Lower-casing as full Unicode lower-casing does it, as far as the result can be ASCII: the
// only non-ASCII characters whose lower case holds ASCII letters are KELVIN SIGN and
// LATIN CAPITAL LETTER I WITH DOT ABOVE.
std::string lower_for_matching(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (s.substr(i, 3) == "\xE2\x84\xAA") {
            out.push_back('k');
            i += 2;
        } else if (s.substr(i, 2) == "\xC4\xB0") {
            out += "i\xCC\x87";
            i += 1;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

}  // namespace

std::unique_lock<std::mutex> lock_session() {
    return std::unique_lock<std::mutex>(g_session_mu);
}

bool is_definitive_refresh_failure(std::string_view failure) {
    const std::string t = lower_for_matching(failure);
    return contains(t, "invalid_grant") || contains(t, "invalid_token") ||
           contains(t, "token has expired") ||
           (contains(t, "refresh_token") && contains(t, "expired")) ||
           (contains(t, "401") && (contains(t, "unauthorized") || contains(t, "invalid")));
}

Result<TokenPair> refresh_session(std::string_view refresh_token, const Clock& clock) {
    const auto headers = ZTRY(auth_headers());
    nlohmann::ordered_json body;
    body["grant_type"] = "refresh_token";
    body["refresh_token"] = refresh_token;
    body["client_id"] = cloudbase_env_id();
    const TokenResponse token = ZTRY(post_for_token(kTokenPath, headers, body));

    std::string email;
    {
        auto lock = lock_session();
        const auto stored = ZTRY(load_session(clock));
        if (stored) email = stored->email;
    }
    if (email.empty()) {
        if (auto me = fetch_user_me(token.access_token); me.ok())
            email = me.value().email.value_or("");
    }
    auto lock = lock_session();
    // A sign-out or another sign-in while the request was out wins over this renewal.
    const auto stored = ZTRY(load_session(clock));
    if (stored && stored->refresh_token == refresh_token)
        ZTRY(session_from_token(token, email, clock));
    return TokenPair{token.access_token, token.refresh_token};
}

namespace {

// The renewal in flight, shared by every caller that found the same expiring session, so that a
// single-use refresh token is spent once; the session lock is not held while it is out.
struct Flight {
    std::string refresh_token;
    std::mutex mu;
    std::condition_variable done_cv;
    std::optional<Result<TokenPair>> result;
};
std::shared_ptr<Flight> g_flight;  // guarded by g_session_mu

// The lock file in the data folder that other copies of the program (and zemlo-cli) take around
// their renewals of the same stored session; none when it cannot be had.
std::optional<UniqueFd> lock_refreshes_across_processes() {
    const auto folder = app_data_folder();
    if (!folder) return std::nullopt;
    (void)files::make_private_folder(*folder);
    auto file = files::open_lock_file(*folder / kRefreshLockFile);
    if (!file.ok()) {
        logf("[auth] 无法锁定会话刷新，照常刷新: {}", file.error());
        return std::nullopt;
    }
    UniqueFd fd = file.take();
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        logf("[auth] 无法锁定会话刷新，照常刷新: {}", files::os_error(errno));
        return std::nullopt;
    }
    return fd;
}

// One renewal at a time across processes. Whoever waited for another process's renewal finds the
// session renewed and uses it: spending the old refresh token again would be refused, and that
// refusal would sign the user out.
Result<TokenPair> refresh_once_across_processes(const std::string& token, const Clock& clock) {
    const auto held = lock_refreshes_across_processes();
    if (held) {
        auto stored = load_session(clock);
        if (stored.ok() && stored.value()) {
            const StoredSession& s = *stored.value();
            if (s.refresh_token != token && is_valid(s, unix_seconds(clock)))
                return TokenPair{s.access_token, s.refresh_token};
        }
    }
    return refresh_session(token, clock);
}

Result<TokenPair> shared_refresh(std::unique_lock<std::mutex>& lock, const std::string& token,
                                 const Clock& clock) {
    std::shared_ptr<Flight> flight = g_flight;
    const bool mine = !flight || flight->refresh_token != token;
    if (mine) {
        flight = std::make_shared<Flight>();
        flight->refresh_token = token;
        g_flight = flight;
    }
    lock.unlock();
    if (mine) {
        auto result = refresh_once_across_processes(token, clock);
        {
            std::lock_guard done(flight->mu);
            flight->result = result;
        }
        flight->done_cv.notify_all();
        lock.lock();
        if (g_flight == flight) g_flight.reset();
        return result;
    }
    std::unique_lock wait(flight->mu);
    flight->done_cv.wait(wait, [&] { return flight->result.has_value(); });
    auto result = *flight->result;
    wait.unlock();
    lock.lock();
    return result;
}

}  // namespace

Result<std::optional<AuthUser>> ensure_valid_session(const Clock& clock) {
    using Answer = std::optional<AuthUser>;
    {
        const auto seen = ZTRY(load_session(clock));
        if (!seen) return Answer();
        if (is_valid(*seen, unix_seconds(clock))) return Answer(user_of(*seen));
    }

    auto lock = lock_session();
    // Whoever held the lock before may have renewed or cleared the session meanwhile.
    const auto loaded = ZTRY(load_session(clock));
    if (!loaded) return Answer();
    const StoredSession& session = *loaded;
    const std::int64_t now = unix_seconds(clock);
    if (is_valid(session, now)) return Answer(user_of(session));

    if (session.refresh_expires_at > 0 && session.refresh_expires_at < now)
        logf("[auth] refresh 本地窗口已过 (exp={})，尝试远端刷新", session.refresh_expires_at);
    auto refreshed = shared_refresh(lock, session.refresh_token, clock);
    if (refreshed.ok()) {
        const auto renewed = ZTRY(load_session(clock));
        if (!renewed) return make_error("刷新后会话丢失");
        return Answer(user_of(*renewed));
    }
    // Cleared only while it is still the session that failed to renew.
    const auto current = ZTRY(load_session(clock));
    if (!current || current->refresh_token != session.refresh_token)
        return current ? Answer(user_of(*current)) : Answer();
    if (is_definitive_refresh_failure(refreshed.error())) {
        logf("[auth] 刷新明确失效，清除本地会话: {}", refreshed.error());
        clear_session();
        return Answer();
    }
    logf("[auth] 刷新暂时失败，保留本地会话: {}", refreshed.error());
    return Answer(user_of(session));
}

std::optional<std::string> optional_access_token(const Clock& clock) {
    auto load = [&]() -> std::optional<StoredSession> {
        auto loaded = load_session(clock);
        if (!loaded.ok()) {
            logf("[auth] 读取本地会话失败，按未登录处理: {}", loaded.error());
            return std::nullopt;
        }
        return loaded.take();
    };
    if (auto seen = load(); !seen) {
        return std::nullopt;
    } else if (is_valid(*seen, unix_seconds(clock))) {
        return seen->access_token;
    }

    auto lock = lock_session();
    const auto session = load();
    if (!session) return std::nullopt;
    if (is_valid(*session, unix_seconds(clock))) return session->access_token;
    auto refreshed = shared_refresh(lock, session->refresh_token, clock);
    if (!refreshed.ok()) {
        logf("[auth] access_token 过期且刷新失败，按未登录处理: {}", refreshed.error());
        return std::nullopt;
    }
    return refreshed.value().access_token;
}

void startup_session_check(const Clock& clock, Sleeper& sleeper) {
    for (int attempt = 1; attempt <= kStartupAttempts; ++attempt) {
        auto checked = ensure_valid_session(clock);
        if (checked.ok()) {
            if (const auto& user = checked.value())
                logf("[auth] 启动会话有效 (attempt={}): uid={}, email={}", attempt, user->uid,
                     user->email);
            else
                logf("[auth] 启动时无本地会话 (attempt={})", attempt);
            return;
        }
        logf("[auth] 启动会话检查失败 (attempt={}): {}", attempt, checked.error());
        if (attempt < kStartupAttempts) sleeper.sleep_for(kStartupRetryDelay);
    }
}

void start_startup_session_check() {
    std::function<void()> starter;
    {
        std::lock_guard lk(g_starter_mu);
        starter = starter_slot();
    }
    if (starter)
        starter();
    else if (auto spawned = runtime::spawn([] { startup_session_check(); }); !spawned)
        logf("[auth] 启动会话检查未能开始: {}", spawned.error());
}

void set_startup_check_starter(std::function<void()> starter) {
    std::lock_guard lk(g_starter_mu);
    starter_slot() = std::move(starter);
}

void sign_out() {
    auto lock = lock_session();
    clear_session();
}

void install_signed_in_uid_source() {
    set_signed_in_uid_source([]() -> Result<std::optional<std::string>> {
        const auto session = ZTRY(load_session());
        if (!session) return std::optional<std::string>();
        return std::optional<std::string>(session->uid);
    });
}

}  // namespace zemlo::auth
