#pragma once

#include <memory>

#include "auth/credential_store.h"

namespace zemlo::auth {

// The desktop's Secret Service over D-Bus. Opening an entry checks that a Secret Service answers;
// when none does (no session bus, no keyring daemon) the failure is Unavailable and the program
// says so once in the log.
std::shared_ptr<CredentialStore> make_secret_service_store();

}  // namespace zemlo::auth
