#pragma once

#include <optional>

#include "shell/shell.h"

namespace zemlo::config {

inline constexpr const char* kProductName = "Zemlo";
inline constexpr const char* kVersion = ZEMLO_VERSION;
inline constexpr const char* kIdentifier = "com.kavrin.zemlo-tarvo";
inline constexpr const char* kPackageDescription = "Zemlo 桌面效率工具";
inline constexpr const char* kPackageAuthors = "you";
inline constexpr const char* kPackageName = "zemlo-tarvo";

// Release server of the self-updater and the key its packages are signed with.
inline constexpr const char* kUpdateServer = "https://releases.zemlo.example";
inline constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUQxMEYxN0JDQTIyMUJBMQpSV1NoR3lMS2UvRVFIYm94dXhScFk5NXRy"
    "MEZKSXZaV1BJTnRGd0ZoNXp5OWZTVUtLWlRBZndWdAo=";

// The program's icon as RGBA, or none when the built-in image cannot be read.
std::optional<shell::RgbaIcon> default_window_icon();

}  // namespace zemlo::config
