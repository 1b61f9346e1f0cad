/*
 * Appends the program's identifier to the user's data home, passing on the absence of one.
 */
#include "auth/data_folder.h"

#include "config/identity.h"
#include "core/private_file.h"

namespace zemlo::auth {

std::optional<std::filesystem::path> app_data_folder() {
    auto base = files::user_data_home();
    if (!base) return std::nullopt;
    return *base / config::kIdentifier;
}

}  // namespace zemlo::auth
