#pragma once

#include <string>

// Where the sign-in service is and how the program introduces itself to it; read from the
// environment at every use, with the built-in values of config/identity.h as defaults.
namespace zemlo::auth {

// CLOUDBASE_ENV_ID trimmed; the built-in environment id when unset or blank.
std::string cloudbase_env_id();

// CLOUDBASE_AUTH_BASE_URL without its trailing "/" (nothing else removed); when unset or empty
// after that, "https://" + cloudbase_env_id() + the built-in host suffix.
std::string auth_base_url();

// CLOUDBASE_PUBLISHABLE_KEY trimmed; the built-in key when unset or blank.
std::string publishable_key();

}  // namespace zemlo::auth
