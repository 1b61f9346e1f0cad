#pragma once

#include <cstdint>
#include <optional>

#include "shell/icon.h"

namespace zemlo::config {

inline constexpr const char* kProductName = "Zemlo";
inline constexpr const char* kVersion = ZEMLO_VERSION;
inline constexpr const char* kIdentifier = "com.kavrin.zemlo-tarvo";
inline constexpr const char* kPackageDescription = "Zemlo 桌面效率工具";
inline constexpr const char* kPackageAuthors = "you";
inline constexpr const char* kPackageName = "zemlo-tarvo";

// Function gateway of the cloud environment, used when CLOUDBASE_FUNCTION_BASE_URL is unset or
// blank (no trailing "/").
inline constexpr const char* kCloudFunctionBaseUrl =
    "https://zemlo-env-0000000000.app.cloudbase.example";

// Sign-in service of the cloud environment (placeholders of the real values' form):
// CLOUDBASE_ENV_ID, CLOUDBASE_AUTH_BASE_URL and CLOUDBASE_PUBLISHABLE_KEY override them. The
// default base URL is "https://" + environment id + kCloudbaseAuthHostSuffix.
inline constexpr const char* kCloudbaseEnvId = "zemlo-tarvo-prod-7g2k9d4m1c5e8b";
inline constexpr const char* kCloudbaseAuthHostSuffix = ".api.cloudbase.example";
inline constexpr const char* kCloudbasePublishableKey =
    "eyJhbGciOiJSUzI1NiIsImtpZCI6IjlkNGUzYzJiLTFhMGYtNGU1ZC04YzdiLTZhNWY0ZTNkMmMxYiIsInR5cCI6Ik"
    "pXVCJ9.eyJpc3MiOiJodHRwczovL3plbWxvLXRhcnZvLXByb2QtN2cyazlkNG0xYzVlOGIuYXBpLmNsb3VkYmFzZS5"
    "leGFtcGxlIiwic3ViIjoiYW5vbiIsImF1ZCI6InplbWxvLXRhcnZvLXByb2QtN2cyazlkNG0xYzVlOGIiLCJleHAiO"
    "jQxMDI0NDQ4MDAsImlhdCI6MTczNTY4OTYwMCwiYXRfaGFzaCI6IiIsInByb2plY3RfaWQiOiJ6ZW1sby10YXJ2by1"
    "wcm9kLTdnMms5ZDRtMWM1ZThiIiwibWV0YSI6eyJ3eF9vcGVuaWQiOiIiLCJ3eF9hcHBpZCI6IiJ9LCJ1c2VyX2lkI"
    "joiYW5vbiIsInJvbGVzIjpbImFjY2Vzc0tleSJdLCJ1c2VyX3R5cGUiOiIiLCJjbGllbnRfdHlwZSI6ImNsaWVudF9"
    "1c2VyIiwiaXNfc3lzdGVtX2FkbWluIjpmYWxzZSwibm90ZSI6Inh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4e"
    "Hh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4e"
    "Hh4eHh4eHh4eHh4eHh4eHh4eHh4eHgifQ.ZogCKprafExI_eCsXvNQTYYorng63USGLtwmjN5XOa2_DZ4lwDW3lmIT"
    "DUbPmwyPxyQs7kYRes4Jg7pEb-iZDVJfpnLdz9-kwXnknNCR0eTVQOfqzdCaU6oX81_BM_mEFbgTbTJnGpFlkXwQQe"
    "6xiJh1eiPJOMZoZpGapoEbhPIoUwytpXYc6Ids8qBTNi4i88TGIczLDZt2tKqNxaon6v5fqYQkxZWtPiekpsQGUG6D"
    "lBEC5dS9r0txzUG8oSiO0kfPQI4UR3nBnC-vuKrbRZ6KSG0mjmlQXJWPijDPAmmR03R9uZfKBZ_xAco-NyZS1WpQca"
    "_bfLh_TVUbJNd7FQ";

// Database gateway of the cloud environment (placeholders of the real values' form): the
// read-only REST interface is "https://" + environment id + ".api." + kRestGatewayDomain +
// "/v1/rdb/rest" unless CLOUDBASE_REST_BASE_URL names another; CLOUDBASE_APIKEY (or
// CLOUDBASE_API_KEY) overrides the key.
inline constexpr const char* kRestGatewayDomain = "rdb-gateway.cloudbase.example";
inline constexpr const char* kRestApiKey =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJyb2xlIjoiYW5vbiIsInJlZiI6InplbWxvLXRhcnZvLXByb2QtN2c"
    "yazlkNG0xYzVlOGIiLCJpc3MiOiJ6ZW1sby1yZGItZ2F0ZXdheSIsImlhdCI6MTczNTY4OTYwMCwiZXhwIjo0MTAyNDQ"
    "0ODAwLCJub3RlIjoieHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh"
    "4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHgifQ.89aSWwM_71clikGb8BQfeib3xT77EvBbhH2a"
    "DDHHkxM";
// How a developer starts the program so that a changed .env is read again.
inline constexpr const char* kDevRunCommand = "scripts/run";

// Release server of the self-updater and the key its packages are signed with.
inline constexpr const char* kUpdateServer = "https://releases.zemlo.example";
inline constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMUQxMEYxN0JDQTIyMUJBMQpSV1NoR3lMS2UvRVFIYm"
    "94dXhScFk5NXRy"
    "MEZKSXZaV1BJTnRGd0ZoNXp5OWZTVUtLWlRBZndWdAo=";

// The program's icon as RGBA, `size` pixels square (1..1024), or none for another size.
std::optional<shell::RgbaIcon> window_icon(std::uint32_t size);
// The icon of its window and tray: 32 pixels square.
std::optional<shell::RgbaIcon> default_window_icon();

}  // namespace zemlo::config
