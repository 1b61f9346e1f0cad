#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

// The program's own data folder, where the session backup, the device id and their lock live.
namespace zemlo::auth {

// "$XDG_DATA_HOME/com.kavrin.zemlo-tarvo" when XDG_DATA_HOME is absolute, else
// "$HOME/.local/share/com.kavrin.zemlo-tarvo"; none when neither is.
std::optional<std::filesystem::path> app_data_folder();

// The most a session or device-id file may hold; anything larger was not written by us.
inline constexpr std::size_t kSmallFileLimit = std::size_t{64} * 1024;

}  // namespace zemlo::auth
