#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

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
class [[nodiscard]] StoreResult {
public:
    // NOLINTBEGIN(google-explicit-constructor): returned as plain values, like Result
    StoreResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    StoreResult(StoreError e) : v_(std::in_place_index<1>, std::move(e)) {}
    // NOLINTEND(google-explicit-constructor)

    bool ok() const { return v_.index() == 0; }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T take() { return std::get<0>(std::move(v_)); }
    const StoreError& error() const { return std::get<1>(v_); }
    bool is(StoreFailure kind) const { return !ok() && error().kind == kind; }

private:
    std::variant<T, StoreError> v_;
};

template <>
class [[nodiscard]] StoreResult<void> {
public:
    StoreResult() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): returned as a plain value, like Result
    StoreResult(StoreError e) : err_(std::move(e)), failed_(true) {}

    bool ok() const { return !failed_; }
    const StoreError& error() const { return err_; }
    bool is(StoreFailure kind) const { return failed_ && err_.kind == kind; }

private:
    StoreError err_;
    bool failed_ = false;
};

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
