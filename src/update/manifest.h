#pragma once

// Versions and release manifests of the self-updater.
//
// A manifest is a JSON object: {version, notes?, pub_date?, url?, signature?, platforms?: {
// "<target>-<arch>": {url, signature}}}; the package of the running platform is read from
// `platforms` when that has an entry for it, else from the top level. `signature` is the Base64
// of the signature file's text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zemlo::update {

// Semantic versions with an optional leading "v"; a pre-release is lower than its release and
// build metadata is ignored. Negative, zero or positive like a three-way comparison.
[[nodiscard]] Result<int> compare_versions(std::string_view a, std::string_view b);

struct UpdateOffer {
    std::string version;
    std::string current_version;
    std::optional<std::string> date;
    std::optional<std::string> body;
    std::string url;
    std::string signature;  // the signature file's text
};

// What one manifest says; `offer` carries a package only when `newer`.
struct ManifestReading {
    UpdateOffer offer;
    bool newer = false;
};

// Fetches and reads the manifest at `url` for the running version and platform
// ("<target>-<arch>"). Refuses hosts under the names reserved for examples: such an endpoint was
// never configured.
[[nodiscard]] Result<ManifestReading> fetch_manifest(const std::string& url,
                                                     std::string_view current_version,
                                                     std::string_view platform);

// The manifest URLs of ZEMLO_UPDATER_ENDPOINTS (comma-separated, blanks around items ignored),
// read now; none when it is unset or blank.
std::vector<std::string> endpoints_from_env();

// `templated` with "{{target}}" and "{{arch}}" filled in.
std::string expand_endpoint(std::string templated, std::string_view target, std::string_view arch);

}  // namespace zemlo::update
