/*
 * Checks for, downloads and installs program updates, and offers these steps to the page as
 * commands. The steps share one State: check() stores an offer, download() turns it into a
 * verified package held as an open file without a name, and install() puts that package in place,
 * so each needs the one before to have succeeded. Updater's public methods hold the state's mutex
 * around the steps, which do not lock it themselves.
 */
#include "shell/linux/updater.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/env.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/text.h"
#include "shell/linux/update_install.h"
#include "update/download.h"
#include "update/minisign.h"

namespace zemlo::shell {

using update::UpdateOffer;

// Missing members and values of the wrong type leave a field at its default, and an endpoint that
// is not a string is skipped; nothing is reported here.
UpdaterConfig updater_config(const AppContext& context) {
    UpdaterConfig c;
    c.current_version = context.package.version.text;
    const auto& plugins = context.config.plugins;
    if (auto it = plugins.find("updater"); it != plugins.end() && it->is_object()) {
        if (auto e = it->find("endpoints"); e != it->end() && e->is_array()) {
            for (const auto& url : *e) {
                if (url.is_string()) c.endpoints.push_back(url.get<std::string>());
            }
        }
        if (auto k = it->find("pubkey"); k != it->end() && k->is_string())
            c.pubkey = k->get<std::string>();
    }
    return c;
}

// ---- Updater --------------------------------------------------------------------------------

namespace {

constexpr const char* kKeyVariable = "ZEMLO_UPDATER_PUBKEY";
constexpr const char* kEndpointsVariable = "ZEMLO_UPDATER_ENDPOINTS";
constexpr UpdateOverrides kBuiltOverrides =
    ZEMLO_ACCEPT_UPDATE_OVERRIDES ? UpdateOverrides::Accepted : UpdateOverrides::Ignored;

}  // namespace

struct Updater::State {
    UpdaterConfig config;
    std::mutex mu;
    std::atomic<bool> told_ignored{false};

    // Whether the environment may replace the built-in key and endpoints; when it may not and
    // tries, the log says so (once).
    bool overrides_count() {
        // A value set in the config wins over the one the build chose.
        if (config.overrides.value_or(kBuiltOverrides) == UpdateOverrides::Accepted) return true;
        if ((env::trimmed(kKeyVariable) || env::trimmed(kEndpointsVariable)) &&
            !told_ignored.exchange(true))
            logf(
                "[updater] {} and {} are ignored: this build verifies updates only against its "
                "built-in key and endpoints",
                kKeyVariable, kEndpointsVariable);
        return false;
    }
    std::optional<UpdateOffer> offer;

    // The key and signature stay with the file, so install() checks against the same pair as
    // download() did.
    struct Package {
        UniqueFd file;  // unlinked: nothing else can reach it by name
        std::uint64_t size = 0;
        std::string version;
        minisign::PublicKey key;
        minisign::Signature signature;
    };
    std::optional<Package> package;

    // A target "linux" with arch "x86_64" gives "linux-x86_64".
    std::string platform() const { return config.target + "-" + config.arch; }

    Result<std::optional<UpdateOffer>> check();
    Result<std::uint64_t> download();
    Result<void> install();
};

// Asks the endpoints in order and stops at the first manifest it can fetch, even when that one
// offers nothing newer; later endpoints are a fallback for failures. Nothing newer is a success
// with an empty optional, not an error.
Result<std::optional<UpdateOffer>> Updater::State::check() {
    std::vector<std::string> endpoints;
    // Endpoints from the environment replace the configured list as a whole; that list is used
    // when they give none.
    if (overrides_count()) endpoints = update::endpoints_from_env();
    if (endpoints.empty()) endpoints = config.endpoints;
    if (endpoints.empty())
        return make_error("update check failed: no update endpoint is configured");

    std::vector<std::string> failures;
    for (const auto& templated : endpoints) {
        const std::string url = update::expand_endpoint(templated, config.target, config.arch);
        auto fetched = update::fetch_manifest(url, config.current_version, platform());
        if (!fetched.ok()) {
            logf("[updater] {}", fetched.error());
            failures.push_back(fetched.error());
            continue;
        }
        auto [offer, newer] = fetched.take();
        if (!newer) {
            logf("[updater] up to date: {} offered, {} running", text::lossy_utf8(offer.version),
                 config.current_version);
            // The local offer hides the member, hence this->. The package goes too, so install()
            // cannot put an earlier download in place after an up-to-date answer.
            this->offer.reset();
            package.reset();
            return std::optional<UpdateOffer>();
        }
        logf("[updater] version {} offered, {} running", text::lossy_utf8(offer.version),
             config.current_version);
        // With the same url and signature the package already verified still fits the offer, so
        // checking again before the install costs no second download.
        if (!this->offer || this->offer->url != offer.url ||
            this->offer->signature != offer.signature)
            package.reset();
        this->offer = offer;
        return std::optional<UpdateOffer>(std::move(offer));
    }
    std::string text = "update check failed: ";
    // Two failures "a" and "b" give "update check failed: a; b".
    for (size_t i = 0; i < failures.size(); ++i) text += (i ? "; " : "") + failures[i];
    return make_error(std::move(text));
}

// Settles the key, the signature and the temporary file before the transfer, so a failure there
// leaves an earlier package alone. Once the transfer begins the old package is gone, and a failure
// leaves none; the offer stays for another try.
Result<std::uint64_t> Updater::State::download() {
    if (!offer) return make_error("no update to download: check for an update first");
    auto key_text = overrides_count() ? env::trimmed(kKeyVariable) : std::nullopt;
    auto key = minisign::parse_public_key_base64(key_text ? *key_text : config.pubkey);
    if (!key.ok()) return make_error(fmt::format("update signing key is invalid: {}", key.error()));
    auto signature = minisign::parse_signature(offer->signature);
    if (!signature.ok())
        return make_error(fmt::format("signature verification failed: {}", signature.error()));

    std::error_code ec;
    const auto temp_dir = std::filesystem::temp_directory_path(ec);
    if (ec) return make_error(fmt::format("cannot store the update package: {}", ec.message()));
    auto temp = create_temp((temp_dir / "zemlo-update-XXXXXX").string());
    if (!temp.ok())
        return make_error(fmt::format("cannot store the update package: {}", temp.error()));
    // Unlinked while still empty: the open descriptor keeps the data reachable, and the space is
    // given back when it closes, even if the process dies.
    auto [file, path] = temp.take();
    ::unlink(path.c_str());

    package.reset();
    const std::uint64_t size =
        ZTRY(update::download_to_file(offer->url, file.get(), config.max_package_bytes));
    if (auto verified = update::verify_file(file.get(), key.value(), signature.value());
        !verified.ok()) {
        logf("[updater] package of version {} refused: {}", text::lossy_utf8(offer->version),
             verified.error());
        return make_error(fmt::format("signature verification failed: {}", verified.error()));
    }
    logf("[updater] package of version {} verified, {} bytes", text::lossy_utf8(offer->version),
         size);
    package = Package{std::move(file), size, offer->version, key.take(), signature.take()};
    return size;
}

Result<void> Updater::State::install() {
    if (!package)
        return make_error("no verified update package to install: download the update first");
    // A failure returns here with package and offer kept, so the install can be tried again
    // without a download.
    ZTRY(install_package(package->file.get(), config.install_target, package->key,
                         package->signature));
    logf("[updater] version {} installed", text::lossy_utf8(package->version));
    package.reset();
    // With both gone, a second install is refused until a new check and download.
    offer.reset();
    return ok();
}

Updater::Updater(UpdaterConfig config) : state_(std::make_unique<State>()) {
    state_->config = std::move(config);
    (void)state_->overrides_count();  // a release build tells at start-up that they are ignored
}

Updater::~Updater() = default;

Result<std::optional<UpdateOffer>> Updater::check() {
    std::lock_guard lock(state_->mu);
    return state_->check();
}

Result<std::uint64_t> Updater::download() {
    std::lock_guard lock(state_->mu);
    return state_->download();
}

Result<void> Updater::install() {
    std::lock_guard lock(state_->mu);
    return state_->install();
}

// One lock spans both steps, so no check() can change the offer or package in between. It calls
// the state's methods because Updater's own would lock the non-recursive mutex again.
Result<void> Updater::download_and_install() {
    std::lock_guard lock(state_->mu);
    ZTRY(state_->download());
    return state_->install();
}

// ---- service --------------------------------------------------------------------------------

namespace {

// Null tells the page that there is no newer version. Absent date and body are sent as null too,
// so the members are present in each offer.
nlohmann::ordered_json offer_json(const std::optional<UpdateOffer>& offer) {
    if (!offer) return nullptr;
    nlohmann::ordered_json j;
    j["version"] = text::lossy_utf8(offer->version);
    j["currentVersion"] = offer->current_version;
    j["date"] = offer->date ? nlohmann::ordered_json(text::lossy_utf8(*offer->date))
                            : nlohmann::ordered_json(nullptr);
    j["body"] = offer->body ? nlohmann::ordered_json(text::lossy_utf8(*offer->body))
                            : nlohmann::ordered_json(nullptr);
    return j;
}

}  // namespace

UpdaterService::UpdaterService(UpdaterConfig config)
    : updater_(std::make_shared<Updater>(std::move(config))) {}

std::span<const UpdaterService::Command> UpdaterService::commands() {
    static constexpr Command kUpdaterCommands[] = {
        {"check", [](Updater& u) -> Answer { return offer_json(ZTRY(u.check())); }},
        {"download",
         [](Updater& u) -> Answer {
             // Not inside the braces: leaving them early would skip the member's destructor.
             const std::uint64_t size = ZTRY(u.download());
             return nlohmann::ordered_json{{"size", size}};
         }},
        {"install", [](Updater& u) { return done(u.install()); }},
        {"download_and_install", [](Updater& u) { return done(u.download_and_install()); }},
    };
    return kUpdaterCommands;
}

// The spawned work shares ownership of the updater, so it may outlive this service.
void UpdaterService::run(const Command& command, InvokeCall& call, const Scopes&) {
    // Checks and downloads block on the network; never on the event loop.
    auto spawned = runtime::spawn([updater = updater_, resolver = call.resolver,
                                   body = command.body] { answer(resolver, body(*updater)); });
    // Without this, a call whose work could not be started would get no answer.
    if (!spawned) call.resolver.reject(spawned.error());
}

}  // namespace zemlo::shell
