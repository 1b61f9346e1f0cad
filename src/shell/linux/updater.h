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
// Only a test build (ZEMLO_ACCEPT_UPDATE_OVERRIDES) reads them. A release build ignores them and
// says so once in the log: one writable `.env` must not choose the key a package is checked
// against.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "shell/app_context.h"
#include "shell/service.h"
#include "update/manifest.h"

namespace zemlo::shell {

enum class UpdateOverrides { Accepted, Ignored };

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // tried in order
    std::string pubkey;                  // Base64 of the public-key file text
    std::string current_version;
    std::optional<std::filesystem::path> install_target;  // none: the running executable
    std::string target = "linux";                         // fills "{{target}}"
    std::string arch = "x86_64";                          // fills "{{arch}}"
    std::uint64_t max_package_bytes = std::uint64_t{512} << 20;
    std::optional<UpdateOverrides> overrides;  // none: as this build was made
};

// The settings of the built-in configuration: plugins["updater"] and the package version.
UpdaterConfig updater_config(const AppContext& context);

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
    [[nodiscard]] Result<std::optional<update::UpdateOffer>> check();
    // Downloads and verifies the last offer's package; its size in bytes.
    [[nodiscard]] Result<std::uint64_t> download();
    // Replaces the install target with the verified package, atomically.
    [[nodiscard]] Result<void> install();
    [[nodiscard]] Result<void> download_and_install();

private:
    struct State;
    std::unique_ptr<State> state_;
};

class UpdaterService final : public TableService<UpdaterService> {
public:
    explicit UpdaterService(UpdaterConfig config);
    std::string_view name() const override { return "updater"; }

private:
    friend TableService;
    struct Command {
        std::string_view name;
        Answer (*body)(Updater& updater);
    };
    static std::span<const Command> commands();
    // Each command runs on the runtime's workers and answers from there.
    void run(const Command& command, InvokeCall& call, const Scopes& scopes);

    std::shared_ptr<Updater> updater_;
};

}  // namespace zemlo::shell
