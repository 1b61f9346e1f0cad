/*
 * Saves, loads and clears the signed-in session as JSON text, in the credential store or, when
 * that fails, in a file in the app data folder. A load first brings in a backup from the old
 * place, then asks the store, then the file; a session found in the file is written back to the
 * store. A save that reaches the store deletes the file, so that an outdated copy cannot be picked
 * up later. No lock guards the session here: callers that read it, decide and then write must hold
 * their own, such as lock_session.
 */
#include "auth/session_store.h"

#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "auth/credential_store.h"
#include "auth/data_folder.h"
#include "auth/device_id.h"
#include "core/env.h"
#include "core/json.h"
#include "core/log.h"
#include "core/private_file.h"
#include "core/text.h"

namespace zemlo::auth {
namespace {

// Also the name by which temporaries of the backup are recognised, in both the current and the old
// folder.
constexpr const char* kSessionFile = "auth-session.json";
// Where earlier versions kept the backup, a folder that does not belong in a Linux home.
constexpr const char* kOldSessionFolder = "Library/Application Support/com.kavrin.zemlo-tarvo";

// Every command loads the session, some more than once: the restore is told once per backup file
// and run.
bool first_restore_from(const std::filesystem::path& backup) {
    static std::mutex mu;
    static std::set<std::filesystem::path> told;
    std::lock_guard lock(mu);
    // insert reports true only the first time a path is added; the lock is there because loads may
    // run on several threads.
    return told.insert(backup).second;
}

std::optional<std::filesystem::path> old_session_backup_path() {
    auto home = env::raw("HOME");
    if (!home) return std::nullopt;
    return std::filesystem::path(*home) / kOldSessionFolder / kSessionFile;
}

// Moves a backup left at the old place to the new one (a newer one there wins). A failure leaves
// the old file for the next start.
void move_old_backup(const std::filesystem::path& backup) {
    const auto old = old_session_backup_path();
    if (!old) return;
    auto data = files::read_private(*old, kSmallFileLimit);
    if (!data.ok() || !data.value()) return;
    // When the new place cannot be read, nobody knows whether a newer backup is there, so the old
    // file stays. When a backup is present, only the old file's removal is left to do.
    if (auto present = files::read_private(backup, kSmallFileLimit); !present.ok()) {
        return;
    } else if (!present.value()) {
        (void)files::make_private_folder(backup.parent_path());
        // The old file goes only after this write has succeeded, so a failure still leaves one
        // copy.
        if (auto written = files::write_private(backup, *data.value()); !written.ok()) {
            logf("[auth] 迁移会话文件失败: {}", written.error().text);
            return;
        }
    }
    (void)files::remove_private(*old);
}

void remove_old_backup() {
    if (auto old = old_session_backup_path()) (void)files::remove_private(*old);
}

// Temporaries of the backup that a save cut short left behind, each a whole session (removing
// those of any process makes a save still running elsewhere fail).
void remove_session_temporaries(const std::filesystem::path& backup, files::MadeBy made_by) {
    files::remove_in_folder(backup.parent_path(), [&](std::string_view entry) {
        return files::is_temporary(entry, kSessionFile, made_by);
    });
}

StoreResult<std::unique_ptr<CredentialEntry>> open_session_entry() {
    return credential_store()->open(kCredentialService, kSessionUser);
}

// Once the credential store holds the session again, the backup copy must go.
void write_back(const StoredSession& session, const std::filesystem::path& backup) {
    auto text = session_to_json(session);
    if (!text.ok()) return;
    auto entry = open_session_entry();
    // A failure to open or to set returns before the removal: the file may be the only copy, and
    // the next load that falls back to it tries again.
    if (!entry.ok() || !entry.value()->set(text.value()).ok()) return;
    (void)files::remove_private(backup);
}

}  // namespace

// Rounds down, also before 1970, where plain division would round towards zero: -1 ms gives -1,
// -1000 ms gives -1 and -1001 ms gives -2.
std::int64_t unix_seconds(const Clock& clock) {
    const std::int64_t ms = clock.now_unix_ms();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

Result<std::string> session_to_json(const StoredSession& s) {
    // Remembers the first string member that fails the check. The error gives its name and not its
    // value, which may be a token.
    std::optional<std::string_view> not_utf8;
    record::for_each_member(s, [&](std::string_view name, const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            if (!not_utf8 && !text::is_valid_utf8(value)) not_utf8 = name;
        }
    });
    if (not_utf8) return make_error(fmt::format("`{}` is not valid UTF-8", *not_utf8));
    return json::compact(record::write(s));
}

Result<StoredSession> parse_stored_session(std::string_view text) {
    return record::parse<StoredSession>(text);
}

std::optional<std::filesystem::path> session_backup_path() {
    auto folder = app_data_folder();
    if (!folder) return std::nullopt;
    return *folder / kSessionFile;
}

Result<void> save_session(const StoredSession& session) {
    // Turned into text before anything is touched, so a session that cannot be written leaves both
    // places as they were.
    auto text = session_to_json(session);
    if (!text.ok()) return make_error(fmt::format("序列化会话失败: {}", text.error()));

    bool in_store = false;
    if (auto entry = open_session_entry(); !entry.ok()) {
        logf("[auth] 打开 Keychain 失败（将依赖文件备份）: {}", entry.error().description);
    } else if (auto written = entry.value()->set(text.value()); !written.ok()) {
        logf("[auth] 写入 Keychain 失败（将依赖文件备份）: {}", written.error().description);
    } else {
        in_store = true;
    }

    bool in_file = false;
    if (auto path = session_backup_path()) {
        if (in_store) {
            // A file left behind would be read by a load that finds the store empty or failing,
            // and would bring back an older session. Failing to remove it is logged, but the save
            // still counts.
            if (auto removed = files::remove_private(*path); !removed.ok())
                logf("[auth] 删除会话文件失败: {}", removed.error());
            // Limited to ended processes, since a save running in another one still needs its
            // temporary.
            remove_session_temporaries(*path, files::MadeBy::EndedProcess);
            remove_old_backup();
        } else {
            (void)files::make_private_folder(path->parent_path());
            if (auto written = files::write_private(*path, text.value()); !written.ok())
                logf("[auth] 写入会话文件失败: {}", written.error().text);
            else
                in_file = true;
        }
    }

    // One place is enough. Without a data folder `in_file` stays false, so the store's failure
    // alone ends here.
    if (!in_store && !in_file) return make_error("无法持久化登录会话（Keychain 与本地文件均失败）");
    logf("[auth] 会话已保存 keychain={} file={} access_exp={} refresh_exp={}", in_store, in_file,
         session.expires_at, session.refresh_expires_at);
    return {};
}

Result<std::optional<StoredSession>> load_session(const Clock& clock) {
    // Comes before any reading, so that the fallback below finds a backup from the old place.
    if (auto path = session_backup_path()) move_old_backup(*path);
    if (auto entry = open_session_entry(); entry.ok()) {
        auto text = entry.value()->get();
        if (text.ok()) {
            auto parsed = parse_stored_session(text.value());
            // Text that the store holds but that does not parse is an error; the file is not tried
            // in its stead.
            if (!parsed.ok())
                return make_error(fmt::format("解析 Keychain 会话失败: {}", parsed.error()));
            return std::optional<StoredSession>(normalize_session(parsed.take(), clock));
        }
        // No entry is the ordinary signed-out case and is not logged. Either way the file is tried
        // next.
        if (!text.is(StoreFailure::NoEntry))
            logf("[auth] 读 Keychain 失败，尝试文件备份: {}", text.error().description);
    }

    const auto path = session_backup_path();
    if (!path) return std::optional<StoredSession>();
    auto data = files::read_private(*path, kSmallFileLimit);
    if (!data.ok()) return make_error(fmt::format("读取会话文件失败: {}", data.error()));
    // No file means signed out, which is a success holding no session, unlike a file that cannot
    // be read.
    if (!data.value()) return std::optional<StoredSession>();
    if (!text::is_valid_utf8(*data.value()))
        return make_error("读取会话文件失败: stream did not contain valid UTF-8");
    auto parsed = parse_stored_session(*data.value());
    if (!parsed.ok()) return make_error(fmt::format("解析会话文件失败: {}", parsed.error()));

    StoredSession session = normalize_session(parsed.take(), clock);
    // Runs after normalize_session, so the store receives the filled-in refresh window. The result
    // is not reported: the session is returned whether or not the store took it.
    write_back(session, *path);
    if (first_restore_from(*path)) log_line("[auth] 已从文件备份恢复会话");
    return std::optional<StoredSession>(std::move(session));
}

// Each step goes on when the one before it failed, so an unreachable store does not keep the files
// from being removed.
void clear_session() {
    if (auto entry = open_session_entry(); entry.ok()) {
        auto removed = entry.value()->remove();
        if (!removed.ok() && !removed.is(StoreFailure::NoEntry))
            logf("[auth] 删除 Keychain 会话失败: {}", removed.error().description);
    }
    // The old place is included because the next load would otherwise move its backup over and
    // sign the user in again.
    for (const auto& path : {session_backup_path(), old_session_backup_path()}) {
        if (!path) continue;
        if (auto removed = files::remove_private(*path); !removed.ok())
            logf("[auth] 删除会话文件失败: {}", removed.error());
        // Any process here, unlike in save_session: a save under way elsewhere should not put the
        // session back after a sign-out.
        remove_session_temporaries(*path, files::MadeBy::AnyProcess);
    }
    // These temporaries belong to the device id and not to the session, so a process still writing
    // one is left to finish.
    if (auto folder = app_data_folder()) {
        files::remove_in_folder(*folder, [](std::string_view entry) {
            return files::is_temporary(entry, kDeviceIdFile, files::MadeBy::EndedProcess);
        });
    }
}

// A positive window is returned as it is, with nothing saved. Otherwise, at 1,700,000,000 the
// window becomes 1,702,592,000. If saving fails, the caller still gets that value, but the stored
// record keeps its old one and the next load counts 30 days from its own time.
StoredSession normalize_session(StoredSession session, const Clock& clock) {
    if (session.refresh_expires_at <= 0) {
        session.refresh_expires_at = unix_seconds(clock) + kRefreshWindowSeconds;
        (void)save_session(session);
    }
    return session;
}

}  // namespace zemlo::auth
