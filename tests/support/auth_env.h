/*
 * Gives tests of session code a controlled world: a settable clock, a sleeper that notes durations
 * instead of waiting, and an environment object that redirects folders, variables and the
 * credential store. Constructing that object empties its folder, points the variables into it and
 * installs the in-memory store; destroying it installs a fresh store and deletes the folder.
 * Variables and the installed store belong to the whole process, so two such objects should not
 * overlap in time.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "auth/credential_store.h"
#include "auth/memory_store.h"
#include "core/clock.h"
#include "support/scoped_env.h"

namespace zemlo::test {

class FixedClock final : public Clock {
public:
    // Takes seconds but keeps milliseconds: 1'700'000'000 becomes 1'700'000'000'000.
    explicit FixedClock(std::int64_t unix_seconds) : ms_(unix_seconds * 1000) {}
    std::int64_t now_unix_ms() const override { return ms_; }
    void set_seconds(std::int64_t s) { ms_ = s * 1000; }

private:
    std::int64_t ms_;
};

class RecordingSleeper final : public Sleeper {
public:
    void sleep_for(std::chrono::milliseconds d) override { sleeps.push_back(d); }
    std::vector<std::chrono::milliseconds> sleeps;
};

// A private home and data folder, an in-memory credential store, and none of the sign-in
// service's variables set, for the life of the object: the session code of one test sees nothing
// of the machine's.
class AuthEnv {
public:
    AuthEnv() {
        root = std::filesystem::temp_directory_path() /
               ("zemlo-auth-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        // A folder of this name may remain from an earlier process with the same id. `data` is not
        // created here, so the code under test starts without it.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "home");
        env.set("HOME", (root / "home").string());
        env.set("XDG_DATA_HOME", (root / "data").string());
        for (const char* name :
             {"CLOUDBASE_ENV_ID", "CLOUDBASE_AUTH_BASE_URL", "CLOUDBASE_PUBLISHABLE_KEY",
              "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.unset(name);
        auth::set_credential_store(store);
    }
    ~AuthEnv() {
        // Replacing the global store keeps later code from seeing what this test stored or
        // injected. The error_code form of remove_all reports a failed deletion without throwing
        // out of the destructor.
        auth::set_credential_store(std::make_shared<auth::MemoryCredentialStore>());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    AuthEnv(const AuthEnv&) = delete;
    AuthEnv& operator=(const AuthEnv&) = delete;

    std::filesystem::path backup_file() const {
        return root / "data" / "com.kavrin.zemlo-tarvo/auth-session.json";
    }
    // Where earlier versions kept it.
    std::filesystem::path old_backup_file() const {
        return root / "home" /
               "Library/Application Support/com.kavrin.zemlo-tarvo/auth-session.json";
    }
    std::optional<std::string> keychain_session() const {
        return store->peek(auth::kCredentialService, auth::kSessionUser);
    }
    // Makes `op` fail with a description that names the kind.
    void fail(auth::MemoryCredentialStore::Op op, auth::StoreFailure kind, std::string user = "",
              int times = -1, int skip = 0) {
        const char* what = kind == auth::StoreFailure::Access        ? "injected access failure"
                           : kind == auth::StoreFailure::Unavailable ? "injected unavailable store"
                                                                     : "injected no entry";
        // The record takes `skip` before `times`, the reverse of the parameter order above.
        store->inject({op, {kind, what}, std::move(user), skip, times});
    }

    ScopedEnv env;
    std::filesystem::path root;
    std::shared_ptr<auth::MemoryCredentialStore> store =
        std::make_shared<auth::MemoryCredentialStore>();
    FixedClock clock{1'700'000'000};

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// Standard error written while `f` runs.
template <class F>
std::string stderr_of(F&& f) {
    ::testing::internal::CaptureStderr();
    // GoogleTest allows one capture of stderr at a time, so `f` must not capture it too.
    f();
    return ::testing::internal::GetCapturedStderr();
}

}  // namespace zemlo::test
