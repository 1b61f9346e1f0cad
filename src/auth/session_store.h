#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_records.h"
#include "core/clock.h"
#include "core/result.h"

// The one signed-in session of this device: kept in the credential store (entry
// zemlo-tarvo / auth-session); a backup file holds it only while the store cannot.
namespace zemlo::auth {

struct StoredSession {
    std::string access_token;
    std::string refresh_token;
    std::int64_t expires_at = 0;          // Unix seconds
    std::int64_t refresh_expires_at = 0;  // Unix seconds; 0 or less: unknown
    std::string uid;
    std::string email;

    bool operator==(const StoredSession&) const = default;

    static constexpr auto schema() {
        using R = StoredSession;
        return record::Schema{
            "StoredSession",
            required("access_token", &R::access_token),
            required("refresh_token", &R::refresh_token),
            required("expires_at", &R::expires_at),
            defaulted("refresh_expires_at", &R::refresh_expires_at),
            required("uid", &R::uid),
            required("email", &R::email),
        }
            .with(kRecordStyle);
    }
};

// The local refresh window set by each save of a new session: 30 days.
inline constexpr std::int64_t kRefreshWindowSeconds = 2'592'000;

std::int64_t unix_seconds(const Clock& clock);

// Compact JSON, members in declaration order, no line break at the end. Fails only for text
// members that are not valid UTF-8.
[[nodiscard]] Result<std::string> session_to_json(const StoredSession& session);
// An object (any member order, unknown members ignored, `refresh_expires_at` defaulting to 0)
// or an array of exactly six values in member order.
[[nodiscard]] Result<StoredSession> parse_stored_session(std::string_view text);

// "auth-session.json" in app_data_folder() (auth/data_folder.h); none without one. A backup still
// at the place earlier versions used ($HOME/Library/Application Support/com.kavrin.zemlo-tarvo) is
// moved here by the first load, and removed with the current one.
std::optional<std::filesystem::path> session_backup_path();

// Stores the session in the credential store; only when that fails, in the backup file. A
// successful store removes a backup file left from earlier.
[[nodiscard]] Result<void> save_session(const StoredSession& session);

// The stored session (credential store first, then the backup file), none when nothing is stored.
[[nodiscard]] Result<std::optional<StoredSession>> load_session(
    const Clock& clock = system_clock());

// Removes the session from the credential store, the backup file and the temporaries of the
// backup. Never fails: what cannot be removed is logged.
void clear_session();

// Fills in an unknown refresh window (now + 30 days) and saves the record so changed.
StoredSession normalize_session(StoredSession session, const Clock& clock = system_clock());

}  // namespace zemlo::auth
