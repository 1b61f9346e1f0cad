/*
 * Looks for a newer version in update manifests, downloads its package, verifies the signature and
 * replaces the program file. UpdaterService::handle turns a page command into a background task on
 * a shared Updater, which locks its State and calls the method of the same purpose there. The
 * steps build on each other: check leaves an offer, download needs it and leaves a verified
 * package in an open, unlinked file, and install needs that package and clears both. A step whose
 * input is absent returns an error.
 */
#include "shell/updater.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/env.h"
#include "core/json.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/text.h"
#include "net/http.h"
#include "net/status.h"
#include "shell/minisign.h"
#include "shell/update_download.h"

namespace zemlo::shell {

namespace {

using Json = nlohmann::json;
using nlohmann::ordered_json;

// 1 MiB, applied to the body once it has been received and before it is parsed.
constexpr std::size_t kMaxManifestBytes = 1 << 20;

// ---- versions -------------------------------------------------------------------------------

struct Version {
    std::uint64_t core[3] = {0, 0, 0};
    // Views into the text given to parse_version, which must outlive the Version. Empty when the
    // version has no pre-release part.
    std::vector<std::string_view> pre;
};

bool is_numeric(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool split_identifiers(std::string_view s, std::vector<std::string_view>& out) {
    // A trailing dot leaves an empty rest, which the next turn rejects: "rc.1" gives two
    // identifiers, "rc." fails. After a failure, out may still hold the identifiers before the bad
    // one.
    while (true) {
        const size_t dot = s.find('.');
        const std::string_view id = s.substr(0, dot);
        if (id.empty() || id.find_first_not_of(
                              "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
                              std::string_view::npos)
            return false;
        out.push_back(id);
        if (dot == std::string_view::npos) return true;
        s = s.substr(dot + 1);
    }
}

Result<Version> parse_version(std::string_view text) {
    const auto bad = [text] {
        return make_error(fmt::format("invalid version {:?}", text::lossy_utf8(text)));
    };
    std::string_view s = text;
    if (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
    // The build part is cut off first because it may hold hyphens of its own: in "1.2.3+a-b" the
    // hyphen must not start a pre-release. It is checked for form and then dropped, so it plays no
    // part in comparisons.
    if (const size_t plus = s.find('+'); plus != std::string_view::npos) {
        std::vector<std::string_view> build;
        if (!split_identifiers(s.substr(plus + 1), build)) return bad();
        s = s.substr(0, plus);
    }
    const size_t dash = s.find('-');
    std::string_view core = s.substr(0, dash);
    Version v;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = i < 2 ? core.find('.') : core.size();
        if (dot == std::string_view::npos) return bad();
        std::string_view part = core.substr(0, dot);
        if (!is_numeric(part) || (part.size() > 1 && part.front() == '0')) return bad();
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v.core[i]);
        // The part is known to be all digits here, so the error left to catch is a value that does
        // not fit 64 bits.
        if (ec != std::errc()) return bad();
        core = i < 2 ? core.substr(dot + 1) : std::string_view();
    }
    if (dash != std::string_view::npos && !split_identifiers(s.substr(dash + 1), v.pre))
        return bad();
    return v;
}

int compare_identifiers(std::string_view a, std::string_view b) {
    const bool an = is_numeric(a), bn = is_numeric(b);
    if (an && bn) {
        // Numeric identifiers compare by value; leading zeros aside, the longer is the larger.
        while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
        while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    } else if (an != bn) {
        // A numeric identifier ranks below a textual one: 1.0.0-1 comes before 1.0.0-rc.
        return an ? -1 : 1;
    }
    // Digit strings of equal length order by bytes just as they do by value, so numbers of any
    // length compare without conversion. "9" against "10" was already settled by length.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- files ----------------------------------------------------------------------------------

class UniqueFd {
public:
    // Owns one descriptor and closes it on destruction; -1 stands for none. It can be moved but
    // not copied, so two objects never close the same descriptor.
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        // Cleared after the close, so that a later reset or the destructor does not close a number
        // the system may have given to another file by then.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::string errno_text(int err) {
    return std::strerror(err);
}

// A new file from `pattern` (ending in "XXXXXX"), created exclusively with mode 0600.
Result<std::pair<UniqueFd, std::string>> create_temp(std::string pattern) {
    // mkostemp writes the chosen name over the X's in place, so pattern itself becomes the path
    // that is returned. O_CLOEXEC keeps the descriptor out of programs this process starts.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return make_error(errno_text(errno));
    return std::pair<UniqueFd, std::string>(UniqueFd(fd), std::move(pattern));
}

// Checks the whole file against the signature through a read-only mapping. The descriptor's offset
// does not matter: it stands at the end after a download or a copy, and the mapping still begins
// at byte 0.
Result<void> verify_file(int fd, const minisign::PublicKey& key,
                         const minisign::Signature& signature) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return make_error(errno_text(errno));
    // mmap rejects a length of zero, so an empty file is caught first and gets a message of its
    // own.
    if (st.st_size <= 0) return make_error("the package is empty");
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) return make_error(errno_text(errno));
    auto verified = minisign::verify(key, signature, {static_cast<const std::uint8_t*>(map), size});
    ::munmap(map, size);
    return verified;
}

// Reads by explicit offset, so from may stand anywhere and is left unmoved; a failed install can
// therefore copy the same package again. to is written from its current position, which is the
// start for a new file.
Result<void> copy_file(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error(errno_text(errno));
        if (n == 0) return ok();
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return make_error(errno_text(w < 0 ? errno : EIO));
            done += w;
        }
        offset += n;
    }
}

Result<std::filesystem::path> running_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error(fmt::format("cannot find the running program: {}", ec.message()));
    // Linux adds this suffix to the link once the file has lost its name, and installing to that
    // text would create a file of the wrong name. Replacing the running program by rename has the
    // same effect, so a second install in one process stops here unless install_target is set.
    if (path.native().ends_with(" (deleted)"))
        return make_error("the running program's file has been removed");
    return path;
}

// ---- endpoints and manifests -----------------------------------------------------------------

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a value that contains the pattern is not
    // expanded again. from must not be empty, since an empty text is found at every position.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Splits the variable at commas, trimming items and skipping empty ones: "a, ,b" gives two
// endpoints. An empty result lets check fall back on the configured list.
std::vector<std::string> endpoints_from_env() {
    std::vector<std::string> out;
    auto value = env::trimmed("ZEMLO_UPDATER_ENDPOINTS");
    if (!value) return out;
    std::string_view rest = *value;
    while (true) {
        const size_t comma = rest.find(',');
        std::string_view item = text::trim(rest.substr(0, comma));
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return out;
}

// Hosts under the names reserved for examples never serve releases: the endpoint was not
// configured yet.
bool is_placeholder(std::string_view url) {
    const size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return false;
    std::string_view host = url.substr(scheme_end + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    // User information goes before the port, because it may hold a colon too: "u:p@host:80" has to
    // give "host", not "u".
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    host = host.substr(0, host.find(':'));
    std::string h = text::ascii_lower(host);
    if (h.ends_with(".")) h.pop_back();
    for (std::string_view reserved : {"example", "example.com", "example.net", "example.org"}) {
        // The added dot matches whole labels only: "dl.example.com" is reserved, "myexample.com"
        // is not.
        if (h == reserved || h.ends_with(fmt::format(".{}", reserved))) return true;
    }
    return false;
}

// Null when the member is absent or not a string. The pointer leads into object and is valid only
// as long as that is.
const Json* string_member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? &*it : nullptr;
}

// What one manifest says; `offer` carries a package only when `newer`.
struct ManifestReading {
    UpdateOffer offer;
    bool newer = false;
};

// Fills in only the URL and the signature; fetch_manifest adds the rest. The manifest carries the
// signature text in Base64, which is undone here, while the signature itself is parsed in
// download.
Result<UpdateOffer> read_offer(const Json& package, std::string_view platform) {
    const Json* url = string_member(package, "url");
    const Json* signature = string_member(package, "signature");
    if (!url || !signature || url->get_ref<const std::string&>().empty())
        return make_error(fmt::format("no url and signature for {}", platform));
    auto text = minisign::base64_decode(signature->get<std::string>());
    if (!text.ok()) return make_error(fmt::format("the signature for {} is not Base64", platform));
    UpdateOffer offer;
    offer.url = url->get<std::string>();
    offer.signature = text.take();
    return offer;
}

}  // namespace

// Gives -1, 0 or 1 as a is older than, equal to or newer than b, and an error when either cannot
// be parsed.
Result<int> compare_versions(std::string_view a, std::string_view b) {
    const Version va = ZTRY(parse_version(a));
    const Version vb = ZTRY(parse_version(b));
    for (int i = 0; i < 3; ++i) {
        if (va.core[i] != vb.core[i]) return va.core[i] < vb.core[i] ? -1 : 1;
    }
    // With equal numbers, a version without a pre-release part is the newer one: 1.0.0-rc comes
    // before 1.0.0.
    if (va.pre.empty() || vb.pre.empty())
        return va.pre.empty() == vb.pre.empty() ? 0 : (va.pre.empty() ? 1 : -1);
    for (size_t i = 0; i < va.pre.size() && i < vb.pre.size(); ++i) {
        if (int c = compare_identifiers(va.pre[i], vb.pre[i]); c != 0) return c;
    }
    // All shared identifiers are equal, so the longer list wins: 1.0.0-rc comes before 1.0.0-rc.1.
    return va.pre.size() == vb.pre.size() ? 0 : (va.pre.size() < vb.pre.size() ? -1 : 1);
}

// Entries that are absent or of the wrong type are skipped without an error. A missing endpoint
// shows up only when check runs, a bad key only when download does.
UpdaterConfig updater_config(const config::AppContext& context) {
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

struct Updater::State {
    UpdaterConfig config;
    // Held by the public Updater methods for a whole operation, network time included. The methods
    // of State expect it to be held and do not lock it themselves.
    std::mutex mu;
    // The newer version found by the last check that got an answer. A failed check leaves it as it
    // was; an up-to-date answer or an install clears it.
    std::optional<UpdateOffer> offer;

    struct Package {
        UniqueFd file;  // unlinked: nothing else can reach it by name
        std::uint64_t size = 0;
        std::string version;
        // The key and signature that passed in download, kept so that install checks its copy
        // against the same pair even if the environment or the offer has changed since.
        minisign::PublicKey key;
        minisign::Signature signature;
    };
    // Set only after verify_file has accepted the download.
    std::optional<Package> package;

    // The name looked up under "platforms" in a manifest: target "linux" and arch "x86_64" give
    // "linux-x86_64".
    std::string platform() const { return config.target + "-" + config.arch; }

    Result<ManifestReading> fetch_manifest(const std::string& url);
    Result<std::optional<UpdateOffer>> check();
    Result<std::uint64_t> download();
    Result<void> install();
};

// Reads one endpoint without changing the offer or package. Each failure comes back as text naming
// the endpoint, so that check can log it and go on to the next.
Result<ManifestReading> Updater::State::fetch_manifest(const std::string& url) {
    const std::string shown = url_for_display(url);
    if (is_placeholder(url))
        return make_error(fmt::format("update endpoint is a placeholder: {}", shown));
    net::Request request;
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    request.connect_timeout = std::chrono::seconds(30);
    request.total_timeout = std::chrono::seconds(60);
    auto outcome = net::perform(request);
    if (auto* failure = std::get_if<net::Failure>(&outcome))
        return make_error(fmt::format("network error fetching {}: {}", shown, failure->message));
    const auto& response = std::get<net::Response>(outcome);
    if (!response.is_success())
        return make_error(fmt::format("{} from {}", net::status_text(response.status), shown));

    const auto invalid = [&shown](std::string_view why) {
        return make_error(fmt::format("invalid update manifest from {}: {}", shown, why));
    };
    if (response.body.size() > kMaxManifestBytes) return invalid("too large");
    auto parsed = json::parse_strict(response.body);
    if (!parsed.ok()) return invalid(parsed.error());
    const Json& manifest = parsed.value();
    if (!manifest.is_object()) return invalid("not a JSON object");
    const Json* version = string_member(manifest, "version");
    if (!version) return invalid("no version");
    auto newer = compare_versions(version->get<std::string>(), config.current_version);
    if (!newer.ok()) return invalid(newer.error());

    ManifestReading reading;
    reading.newer = newer.value() > 0;
    UpdateOffer& offer = reading.offer;
    // A package is required only when the version is newer, so a manifest that offers the running
    // version without a URL is still a valid answer.
    if (reading.newer) {
        const Json* package = &manifest;
        // An entry for this platform takes precedence; without one, the URL and signature are
        // sought at the top level of the manifest.
        if (auto platforms = manifest.find("platforms");
            platforms != manifest.end() && platforms->is_object()) {
            if (auto entry = platforms->find(platform());
                entry != platforms->end() && entry->is_object())
                package = &*entry;
        }
        auto read = read_offer(*package, platform());
        if (!read.ok()) return invalid(read.error());
        // This replaces the whole offer, so version, date and notes have to be filled in after it.
        offer = read.take();
    }
    offer.version = version->get<std::string>();
    offer.current_version = config.current_version;
    if (const Json* date = string_member(manifest, "pub_date"))
        offer.date = date->get<std::string>();
    if (const Json* notes = string_member(manifest, "notes"))
        offer.body = notes->get<std::string>();
    return reading;
}

Result<std::optional<UpdateOffer>> Updater::State::check() {
    std::vector<std::string> endpoints = endpoints_from_env();
    // Endpoints from the environment replace the configured ones; the two lists are never mixed.
    if (endpoints.empty()) endpoints = config.endpoints;
    if (endpoints.empty())
        return make_error("update check failed: no update endpoint is configured");

    std::vector<std::string> failures;
    // Endpoints are tried in order and the first valid answer decides, even if it says there is
    // nothing newer. Later ones serve only when those before them fail.
    for (const auto& templated : endpoints) {
        const std::string url = replace_all(replace_all(templated, "{{target}}", config.target),
                                            "{{arch}}", config.arch);
        auto fetched = fetch_manifest(url);
        if (!fetched.ok()) {
            logf("[updater] {}", fetched.error());
            failures.push_back(fetched.error());
            continue;
        }
        auto [offer, newer] = fetched.take();
        if (!newer) {
            logf("[updater] up to date: {} offered, {} running", text::lossy_utf8(offer.version),
                 config.current_version);
            // Withdraws an earlier offer and its package, so download and install cannot go on
            // with them. The local offer hides the member of that name, hence this->.
            this->offer.reset();
            package.reset();
            return std::optional<UpdateOffer>();
        }
        logf("[updater] version {} offered, {} running", text::lossy_utf8(offer.version),
             config.current_version);
        // A repeated check that finds the same URL and signature keeps the package already
        // downloaded. A change in either drops it, so install cannot put in place a package of
        // another offer.
        if (!this->offer || this->offer->url != offer.url ||
            this->offer->signature != offer.signature)
            package.reset();
        this->offer = offer;
        return std::optional<UpdateOffer>(std::move(offer));
    }
    std::string text = "update check failed: ";
    for (size_t i = 0; i < failures.size(); ++i) text += (i ? "; " : "") + failures[i];
    return make_error(std::move(text));
}

Result<std::uint64_t> Updater::State::download() {
    if (!offer) return make_error("no update to download: check for an update first");
    auto key_text = env::trimmed("ZEMLO_UPDATER_PUBKEY");
    // The key from the environment wins over the configured one. Key and signature are parsed
    // before a file is made or the network used, so a malformed one fails early.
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
    // The name is removed right after this: the open descriptor keeps the data reachable, and the
    // system frees the space when it is closed, on the error paths too.
    auto [file, path] = temp.take();
    ::unlink(path.c_str());

    package.reset();
    // The previous package is already gone at this point, so a failed download or a refused
    // signature leaves nothing to install. The offer stays, and download can be called again.
    const std::uint64_t size =
        ZTRY(download_to_file(offer->url, file.get(), config.max_package_bytes));
    if (auto verified = verify_file(file.get(), key.value(), signature.value()); !verified.ok()) {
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
    std::filesystem::path target;
    // A configured target is used as given; otherwise the file of the running program is replaced.
    if (config.install_target) {
        target = *config.install_target;
    } else {
        target = ZTRY(running_executable());
    }
    const auto fail = [&target](std::string_view why) {
        return make_error(
            fmt::format("cannot install the update over {}: {}", target.string(), why));
    };

    // Written beside the target and renamed over it, so the program file is never half-written.
    auto temp = create_temp(
        (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string());
    if (!temp.ok()) return fail(temp.error());
    auto [file, path] = temp.take();
    auto discard = [&path] { ::unlink(path.c_str()); };

    // A failure from here up to the rename removes the new file and keeps the package, so install
    // can be tried again without another download.
    if (auto copied = copy_file(package->file.get(), file.get()); !copied.ok()) {
        discard();
        return fail(copied.error());
    }
    // The data is flushed before the rename, so that after a power loss the program's name does
    // not lead to contents that never reached the disk.
    if (::fsync(file.get()) != 0) {
        // Saved first, because the unlink in discard may overwrite errno.
        const int err = errno;
        discard();
        return fail(errno_text(err));
    }
    // The bytes about to be put in place are the ones checked.
    if (auto verified = verify_file(file.get(), package->key, package->signature); !verified.ok()) {
        discard();
        return make_error(fmt::format("signature verification failed: {}", verified.error()));
    }
    // The file was created with mode 0600, so it is made executable before it takes the program's
    // name. The rename needs both names on one filesystem, which the shared directory provides.
    if (::fchmod(file.get(), 0755) != 0 || ::rename(path.c_str(), target.c_str()) != 0) {
        const int err = errno;
        discard();
        return fail(errno_text(err));
    }
    // Flushing the directory makes the rename itself last. The result is ignored because the new
    // program is already in place by then.
    if (UniqueFd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir.get() >= 0)
        ::fsync(dir.get());
    logf("[updater] version {} installed", text::lossy_utf8(package->version));
    package.reset();
    // Another install now needs a new check and download. config.current_version still names the
    // running version, so a check before a restart can offer the same update again.
    offer.reset();
    return ok();
}

Updater::Updater(UpdaterConfig config) : state_(std::make_unique<State>()) {
    state_->config = std::move(config);
}

// Defined here, where State is a complete type, as the unique_ptr needs in order to delete it.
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

Result<void> Updater::download_and_install() {
    std::lock_guard lock(state_->mu);
    // Both steps run under one lock, so no check can change the offer between them. They are
    // State's methods because the public ones would lock the same mutex again. A failed download
    // returns here and nothing is installed.
    ZTRY(state_->download());
    return state_->install();
}

// ---- service --------------------------------------------------------------------------------

namespace {

// Without an offer the page gets JSON null, which means up to date. A date or text the manifest
// lacked is sent as null, so the four keys are present whenever there is an offer.
ordered_json offer_json(const std::optional<UpdateOffer>& offer) {
    if (!offer) return nullptr;
    ordered_json j;
    j["version"] = text::lossy_utf8(offer->version);
    j["currentVersion"] = offer->current_version;
    j["date"] = offer->date ? ordered_json(text::lossy_utf8(*offer->date)) : ordered_json(nullptr);
    j["body"] = offer->body ? ordered_json(text::lossy_utf8(*offer->body)) : ordered_json(nullptr);
    return j;
}

// Settles the page's call with the error text or with the value as compact JSON; to_json runs only
// on success.
template <class T, class ToJson>
void answer(const Resolver& resolver, Result<T> result, ToJson to_json) {
    if (!result.ok())
        resolver.reject(result.error());
    else
        resolver.resolve_json(json::compact(to_json(result.value())));
}

void answer_null(const Resolver& resolver, Result<void> result) {
    if (!result.ok())
        resolver.reject(result.error());
    else
        resolver.resolve_json("null");
}

}  // namespace

// Shared because each task started by handle holds its own reference, which keeps the Updater
// alive until the last one ends, even if the service goes first.
UpdaterService::UpdaterService(UpdaterConfig config)
    : updater_(std::make_shared<Updater>(std::move(config))) {}

bool UpdaterService::handle(std::string_view command, InvokeCall& call,
                            const std::vector<const config::GrantScope*>& /*scopes*/) {
    // The command becomes a value here because the task may run after handle has returned, when
    // the view and the call may be gone. An unknown command returns false with the resolver
    // untouched.
    enum class Op { Check, Download, Install, DownloadAndInstall };
    Op op;
    if (command == "check")
        op = Op::Check;
    else if (command == "download")
        op = Op::Download;
    else if (command == "install")
        op = Op::Install;
    else if (command == "download_and_install")
        op = Op::DownloadAndInstall;
    else
        return false;

    // Checks and downloads block on the network; never on the event loop.
    runtime::spawn([updater = updater_, resolver = call.resolver, op] {
        switch (op) {
            case Op::Check:
                answer(resolver, updater->check(), offer_json);
                break;
            case Op::Download:
                answer(resolver, updater->download(), [](std::uint64_t size) {
                    return ordered_json{{"size", size}};
                });
                break;
            case Op::Install:
                answer_null(resolver, updater->install());
                break;
            case Op::DownloadAndInstall:
                answer_null(resolver, updater->download_and_install());
                break;
        }
    });
    // True means only that the command was accepted; its outcome reaches the page later through
    // the resolver.
    return true;
}

}  // namespace zemlo::shell
