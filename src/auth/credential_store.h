#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

// The platform's secure store of small texts, addressed by a service name and a user name.
// Backends: the Secret Service (secret_store.h) and an in-memory one for tests (memory_store.h).
namespace zemlo::auth {

inline constexpr std::string_view kCredentialService = "zemlo-tarvo";
inline constexpr std::string_view kSessionUser = "auth-session";
inline constexpr std::string_view kDeviceIdUser = "device-id";

enum class StoreFailure {
    NoEntry,      // nothing is stored under these names (read, delete)
    Unavailable,  // no credential store can be reached on this desktop at all
    Access,       // any other failure
};

struct StoreError {
    StoreFailure kind = StoreFailure::Access;
    std::string description;
};

// A value or a StoreError, so that callers can tell "nothing stored" from a failure.
template <class T>
using StoreResult = Result<T, StoreError>;

// One opened entry. Each operation works on the whole text in one step.
class CredentialEntry {
public:
    virtual ~CredentialEntry() = default;
    // NoEntry when nothing is stored.
    virtual StoreResult<std::string> get() = 0;
    // Creates or replaces the text.
    virtual StoreResult<void> set(std::string_view text) = 0;
    // NoEntry when nothing was stored.
    virtual StoreResult<void> remove() = 0;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual StoreResult<std::unique_ptr<CredentialEntry>> open(std::string_view service,
                                                               std::string_view user) = 0;
};

// The store the program uses: the one installed, else the Secret Service (created on first use).
std::shared_ptr<CredentialStore> credential_store();

// Installs the store for the whole process (tests install an in-memory one); nullptr goes back
// to the Secret Service.
void set_credential_store(std::shared_ptr<CredentialStore> store);

}  // namespace zemlo::auth
