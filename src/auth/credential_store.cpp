#include "auth/credential_store.h"

#include <mutex>

#include "auth/secret_store.h"

namespace zemlo::auth {
namespace {

// Constant-initialised, so a test may install its store before main runs.
std::mutex g_mu;
std::shared_ptr<CredentialStore> g_installed;
std::shared_ptr<CredentialStore> g_default;

}  // namespace

std::shared_ptr<CredentialStore> credential_store() {
    std::lock_guard lk(g_mu);
    if (g_installed) return g_installed;
    if (!g_default) g_default = make_secret_service_store();
    return g_default;
}

void set_credential_store(std::shared_ptr<CredentialStore> store) {
    std::lock_guard lk(g_mu);
    g_installed = std::move(store);
}

}  // namespace zemlo::auth
