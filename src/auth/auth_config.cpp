/*
 * Resolves the sign-in settings from environment variables with built-in fallbacks.
 */
#include "auth/auth_config.h"

#include "config/identity.h"
#include "core/env.h"
#include "core/text.h"

namespace zemlo::auth {

std::string cloudbase_env_id() {
    return env::trimmed_or("CLOUDBASE_ENV_ID", config::kCloudbaseEnvId);
}

std::string auth_base_url() {
    if (auto raw = env::raw("CLOUDBASE_AUTH_BASE_URL"); raw && text::is_valid_utf8(*raw)) {
        std::string base = *raw;
        while (!base.empty() && base.back() == '/') base.pop_back();
        if (!base.empty()) return base;
    }
    return "https://" + cloudbase_env_id() + config::kCloudbaseAuthHostSuffix;
}

std::string publishable_key() {
    return env::trimmed_or("CLOUDBASE_PUBLISHABLE_KEY", config::kCloudbasePublishableKey);
}

}  // namespace zemlo::auth
