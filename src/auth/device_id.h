#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace zemlo::auth {

// The installation's device id: a random UUID version 4 (lower-case, hyphenated), created on first
// use and kept in the credential store (zemlo-tarvo / device-id); a stored text is used exactly as
// read. While no credential store can be reached at all, it is kept in the private file
// device_id_file_path() instead, and carried into the store once one answers. Creation is
// serialised within the process, and a failed read of the store never replaces a stored id.
[[nodiscard]] Result<std::string> get_or_create_device_id();

// "device-id" in app_data_folder() (auth/data_folder.h); none without one.
std::optional<std::filesystem::path> device_id_file_path();
inline constexpr const char* kDeviceIdFile = "device-id";

// A new UUID version 4 from the operating system's random source.
[[nodiscard]] Result<std::string> new_device_id();

}  // namespace zemlo::auth
