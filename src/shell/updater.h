#pragma once

// The self-updater, reached by the page as "plugin:updater|<command>":
//   check                 args ignored; answers null when no newer version is offered, else
//                         {version, currentVersion, date, body} (date and body null when the
//                         manifest has none) and remembers the offer
//   download              args ignored; downloads the offered package, verifies its signature
//                         and keeps it; answers {size}
//   install               args ignored; puts the verified package in place of the program; null
//   download_and_install  both; null
// Failures reject with one text that names the cause with the words the page maps: "network"
// for the transport, "signature" for verification, the HTTP status with its number.
//
// Two environment variables, read when used, point the program at another release server (for
// end-to-end runs against a loopback server):
//   ZEMLO_UPDATER_ENDPOINTS  comma-separated manifest URLs replacing the built-in endpoints
//                            (read at each check; "{{target}}" and "{{arch}}" are filled in)
//   ZEMLO_UPDATER_PUBKEY     the release-signing public key replacing the built-in one, in the
//                            same form (Base64 of the two-line public-key file text; read at
//                            each download)

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_context.h"
#include "core/result.h"
#include "shell/bridge.h"

namespace zemlo::shell {

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // tried in order
    std::string pubkey;                  // Base64 of the public-key file text
    std::string current_version;
    std::optional<std::filesystem::path> install_target;  // none: the running executable
    std::string target = "linux";                         // fills "{{target}}"
    std::string arch = "x86_64";                          // fills "{{arch}}"
    std::uint64_t max_package_bytes = std::uint64_t{512} << 20;
};

// The settings of the built-in configuration: plugins["updater"] and the package version.
UpdaterConfig updater_config(const config::AppContext& context);

struct UpdateOffer {
    std::string version;
    std::string current_version;
    std::optional<std::string> date;
    std::optional<std::string> body;
    std::string url;
    std::string signature;  // the signature file's text
};

// Semantic versions with an optional leading "v"; a pre-release is lower than its release and
// build metadata is ignored. Negative, zero or positive like a three-way comparison.
[[nodiscard]] Result<int> compare_versions(std::string_view a, std::string_view b);

// The update flow. Operations are serialised; safe to call from any thread. Owns the verified
// package's file, so neither copyable nor movable.
class Updater {
public:
    explicit Updater(UpdaterConfig config);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Asks the endpoints in order; the first one answering with a valid manifest decides.
    // None when its version is not newer than the running one.
    [[nodiscard]] Result<std::optional<UpdateOffer>> check();
    // Downloads and verifies the last offer's package; its size in bytes.
    [[nodiscard]] Result<std::uint64_t> download();
    // Replaces the install target with the verified package, atomically.
    [[nodiscard]] Result<void> install();
    [[nodiscard]] Result<void> download_and_install();

private:
    struct State;
    std::unique_ptr<State> state_;
};

class UpdaterService final : public Service {
public:
    explicit UpdaterService(UpdaterConfig config);
    std::string_view name() const override { return "updater"; }
    // Each command runs on the runtime's workers and answers from there.
    bool handle(std::string_view command, InvokeCall& call,
                const std::vector<const config::GrantScope*>& scopes) override;

private:
    std::shared_ptr<Updater> updater_;
};

}  // namespace zemlo::shell
