/*
 * Keeps credentials in the desktop's Secret Service through libsecret's blocking calls. Opening an
 * entry checks the two names and pings the service over the session bus; the entry handed back
 * then looks up, stores or clears the item matching its service and user. Errors from those calls
 * are sorted in one place: those meaning that nobody answers become Unavailable, logged once per
 * process, and the others become Access. An item that is simply absent comes back as NoEntry.
 */
#include "auth/secret_store.h"

#include <libsecret/secret.h>

#include <atomic>
#include <string>

#include <fmt/format.h>

#include "core/log.h"

namespace zemlo::auth {
namespace {

// Built on the first call and kept for the whole run. Items are matched by schema name as well as
// by attributes, so changing either leaves credentials stored earlier unfindable.
const SecretSchema& schema() {
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = "com.kavrin.zemlo-tarvo.Credential";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        v.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // A null name ends the attribute list for libsecret.
        v.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return s;
}

// Takes ownership of `err`.
std::string take_message(GError* err, std::string_view fallback) {
    if (err == nullptr) return std::string(fallback);
    // Copied first, because the message belongs to the error freed next.
    std::string text = err->message != nullptr ? err->message : std::string(fallback);
    g_error_free(err);
    return text;
}

// Errors that mean nobody answers for the Secret Service, as opposed to a refusal by it.
bool means_unreachable(const GError* err) {
    if (err == nullptr) return false;
    // GIO errors count whatever their code, while D-Bus errors are picked by code below:
    // ACCESS_DENIED, for one, falls to the default and is a refusal.
    if (err->domain == G_IO_ERROR) return true;
    if (err->domain != G_DBUS_ERROR) return false;
    switch (err->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return true;
        default:
            return false;
    }
}

// Shared by all stores and entries and never reset, so a service that comes back and goes again is
// not reported twice.
std::atomic<bool> g_said_unreachable{false};

StoreError unreachable(std::string description) {
    // The exchange reads and sets the flag in one step: of two threads failing together, one logs.
    if (!g_said_unreachable.exchange(true)) {
        logf("[auth] 无法连接 Secret Service，会话改用文件备份，device-id 改存本地文件: {}",
             description);
    }
    return {StoreFailure::Unavailable, std::move(description)};
}

// Takes ownership of `err`.
StoreError failure(GError* err, std::string_view fallback) {
    // Classified before take_message, which frees `err`.
    const bool gone = means_unreachable(err);
    std::string text = take_message(err, fallback);
    if (gone) return unreachable(std::move(text));
    return {StoreFailure::Access, std::move(text)};
}

// Asks the Secret Service to answer a ping (starting it when the bus can activate it).
StoreResult<void> probe() {
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (bus == nullptr) return unreachable(take_message(err, "no session bus"));
    // The timeout of -1 is GDBus's default, so opening an entry may block that long when the
    // service stays silent.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer",
        "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
    // Gives up this function's reference only; the session bus connection is shared within the
    // process.
    g_object_unref(bus);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return {};
    }
    // A service that answers, even with an error of its own, is there.
    if (!means_unreachable(err)) {
        // A null reply came with an error set, so `err` is not null here.
        g_error_free(err);
        return {};
    }
    return unreachable(take_message(err, "Secret Service did not answer"));
}

// Holds just the two names and asks the service anew on each call. The ping at opening promises
// nothing for later: a service that has gone since makes these calls return Unavailable too.
class SecretEntry final : public CredentialEntry {
public:
    SecretEntry(std::string service, std::string user)
        : service_(std::move(service)), user_(std::move(user)) {}

    StoreResult<std::string> get() override {
        GError* err = nullptr;
        gchar* secret = secret_password_lookup_sync(
            &schema(), nullptr, &err, "service", service_.c_str(), "user", user_.c_str(), nullptr);
        // Null alone does not tell a missing item from a failed lookup; `err` does.
        if (secret == nullptr) {
            if (err == nullptr) return StoreError{StoreFailure::NoEntry, "no matching entry found"};
            return failure(err, "lookup failed");
        }
        std::string text(secret);
        secret_password_free(secret);
        return text;
    }

    StoreResult<void> set(std::string_view text) override {
        const std::string value(text);
        // libsecret takes a C string, so "ab", NUL, "cd" would be stored as "ab" and still
        // reported as a success.
        if (value.find('\0') != std::string::npos)
            return StoreError{StoreFailure::Access, "text contains a NUL character"};
        // The label is what keyring tools display; lookups go by the attributes.
        const std::string label = fmt::format("{} ({})", service_, user_);
        GError* err = nullptr;
        // An item with the same attributes is replaced, so repeated saves do not pile up.
        const gboolean stored = secret_password_store_sync(
            &schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &err,
            "service", service_.c_str(), "user", user_.c_str(), nullptr);
        if (!stored) return failure(err, "the Secret Service did not store the item");
        return {};
    }

    StoreResult<void> remove() override {
        GError* err = nullptr;
        const gboolean removed = secret_password_clear_sync(
            &schema(), nullptr, &err, "service", service_.c_str(), "user", user_.c_str(), nullptr);
        // Checked before `removed`, which is false both on an error and when nothing matched.
        if (err != nullptr) return failure(err, "delete failed");
        if (!removed) return StoreError{StoreFailure::NoEntry, "no matching entry found"};
        return {};
    }

private:
    std::string service_;
    std::string user_;
};

class SecretServiceStore final : public CredentialStore {
public:
    StoreResult<std::unique_ptr<CredentialEntry>> open(std::string_view service,
                                                       std::string_view user) override {
        if (service.empty() || user.empty())
            return StoreError{StoreFailure::Access, "service and user must not be empty"};
        // Cut at the NUL, two different names could end up meaning the same item.
        if (service.find('\0') != std::string_view::npos ||
            user.find('\0') != std::string_view::npos)
            return StoreError{StoreFailure::Access, "names must not contain NUL"};
        if (auto reachable = probe(); !reachable.ok()) return reachable.error();
        return std::unique_ptr<CredentialEntry>(
            std::make_unique<SecretEntry>(std::string(service), std::string(user)));
    }
};

}  // namespace

// Does not touch the bus: this succeeds without a keyring daemon, and the failure shows when an
// entry is opened.
std::shared_ptr<CredentialStore> make_secret_service_store() {
    return std::make_shared<SecretServiceStore>();
}

}  // namespace zemlo::auth
