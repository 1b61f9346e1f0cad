#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/credential_store.h"

namespace zemlo::auth {

// A credential store in memory for tests, shared by every entry opened from it, with faults that
// can be injected per operation.
class MemoryCredentialStore final : public CredentialStore {
public:
    enum class Op { Open, Get, Set, Remove };

    struct Fault {
        Op op = Op::Get;
        StoreError error;
        std::string user;  // empty: every user
        int skip = 0;      // matching calls that still succeed first
        int times = -1;    // failing calls after those; -1: every one
    };

    MemoryCredentialStore();

    StoreResult<std::unique_ptr<CredentialEntry>> open(std::string_view service,
                                                       std::string_view user) override;

    void inject(Fault fault);
    void clear_faults();

    // Direct access that bypasses faults and counters.
    void put(std::string_view service, std::string_view user, std::string text);
    std::optional<std::string> peek(std::string_view service, std::string_view user) const;
    // Successful set() calls so far for these names.
    int writes(std::string_view service, std::string_view user) const;
    // Successful get() calls so far for these names.
    int reads(std::string_view service, std::string_view user) const;
    // True once there have been `count` successful get() calls for these names, false when
    // `timeout` passes first.
    bool wait_for_reads(std::string_view service, std::string_view user, int count,
                        std::chrono::milliseconds timeout) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace zemlo::auth
