/*
 * Decides whether a release manifest offers something newer than the running version, and collects
 * what is needed to fetch it. fetch_manifest refuses placeholder hosts, performs the request,
 * parses the JSON and passes both version texts to compare_versions; only when the manifest's
 * version is higher does read_offer have to find a package. Versions are parsed into views of the
 * caller's text and compared part by part. The endpoint helpers stand apart from this: one splits
 * the configured list, the other fills in a URL template.
 */
#include "update/manifest.h"

#include <charconv>
#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/base64.h"
#include "core/env.h"
#include "core/json.h"
#include "core/text.h"
#include "net/http.h"
#include "net/redact.h"
#include "net/status.h"
#include "update/download.h"
#include "update/minisign.h"

namespace zemlo::update {
namespace {

using Json = nlohmann::json;

// 1,048,576 bytes, passed to the request as its body limit.
constexpr std::size_t kMaxManifestBytes = 1 << 20;

// ---- versions -------------------------------------------------------------------------------

struct Version {
    // Most significant number first, so the first difference decides a comparison.
    std::uint64_t core[3] = {0, 0, 0};
    // Views into the parsed text, which must outlive the Version. Empty means a release, not a
    // pre-release.
    std::vector<std::string_view> pre;
};

bool is_numeric(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool split_identifiers(std::string_view s, std::vector<std::string_view>& out) {
    // "rc.1" yields "rc" and "1". A trailing dot, as in "rc.", leaves an empty rest that the next
    // turn rejects. On failure `out` may already hold the earlier identifiers.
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

// For "v1.2.3-rc.1+b5" the "v" is dropped, "b5" is checked and cut off, the core becomes 1, 2, 3
// and the pre-release "rc", "1". All three core numbers are required, so "1.2" is an error.
Result<Version> parse_version(std::string_view text) {
    const auto bad = [text] {
        return make_error(fmt::format("invalid version {:?}", text::lossy_utf8(text)));
    };
    std::string_view s = text;
    if (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
    // Build metadata goes first because it may contain hyphens itself: in "1.0.0+a-b" the "-" does
    // not start a pre-release.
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
        // A lone "0" is fine, but "01" is not.
        if (!is_numeric(part) || (part.size() > 1 && part.front() == '0')) return bad();
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v.core[i]);
        // The digits were checked above, so this catches numbers too large for 64 bits.
        if (ec != std::errc()) return bad();
        core = i < 2 ? core.substr(dot + 1) : std::string_view();
    }
    if (dash != std::string_view::npos && !split_identifiers(s.substr(dash + 1), v.pre))
        return bad();
    return v;
}

// Numbers are compared as digit strings and never converted, so their length is unlimited: "9" is
// below "10" because it is shorter, and "007" equals "7".
int compare_identifiers(std::string_view a, std::string_view b) {
    const bool an = is_numeric(a), bn = is_numeric(b);
    if (an && bn) {
        // Numeric identifiers compare by value; leading zeros aside, the longer is the larger.
        while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
        while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    } else if (an != bn) {
        // A numeric identifier ranks below one with letters or hyphens: "1" comes before "alpha".
        return an ? -1 : 1;
    }
    // For digit strings of equal length, byte order is also numeric order. Other identifiers
    // compare by ASCII, so upper case sorts before lower case.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- manifests ------------------------------------------------------------------------------

// Hosts under the names reserved for examples never serve releases: the endpoint was not
// configured yet.
bool is_placeholder(std::string_view url) {
    const size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return false;
    std::string_view host = url.substr(scheme_end + 3);
    // The host part is cut out before the search for "@", so an "@" in a path or query is not
    // taken for the end of user information.
    host = host.substr(0, host.find_first_of("/?#"));
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    host = host.substr(0, host.find(':'));
    std::string h = text::ascii_lower(host);
    // A fully qualified name may end in a dot: "example.com." is the same host as "example.com".
    if (h.ends_with(".")) h.pop_back();
    for (std::string_view reserved : {"example", "example.com", "example.net", "example.org"}) {
        // The dot in front makes "updates.example.com" match but not "myexample.com".
        if (h == reserved || h.ends_with(fmt::format(".{}", reserved))) return true;
    }
    return false;
}

// Null both for a missing member and for one that is not a string. The pointer refers into
// `object` and is valid only as long as that is.
const Json* string_member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? &*it : nullptr;
}

// Fills only the URL and the decoded signature text; fetch_manifest adds the version and the
// notes. The signature is not parsed here, so a malformed one does not show at this point.
Result<UpdateOffer> read_offer(const Json& package, std::string_view platform) {
    const Json* url = string_member(package, "url");
    const Json* signature = string_member(package, "signature");
    if (!url || !signature || url->get_ref<const std::string&>().empty())
        return make_error(fmt::format("no url and signature for {}", platform));
    auto text = base64::decode(signature->get<std::string>());
    if (!text.ok()) return make_error(fmt::format("the signature for {} is not Base64", platform));
    UpdateOffer offer;
    offer.url = url->get<std::string>();
    offer.signature = text.take();
    return offer;
}

}  // namespace

// `a` is parsed first, so its error is returned when both texts are invalid.
Result<int> compare_versions(std::string_view a, std::string_view b) {
    const Version va = ZTRY(parse_version(a));
    const Version vb = ZTRY(parse_version(b));
    for (int i = 0; i < 3; ++i) {
        if (va.core[i] != vb.core[i]) return va.core[i] < vb.core[i] ? -1 : 1;
    }
    // With equal core numbers a release beats its pre-releases: 1.0.0 is above 1.0.0-rc.1. Two
    // releases are equal.
    if (va.pre.empty() || vb.pre.empty())
        return va.pre.empty() == vb.pre.empty() ? 0 : (va.pre.empty() ? 1 : -1);
    for (size_t i = 0; i < va.pre.size() && i < vb.pre.size(); ++i) {
        if (int c = compare_identifiers(va.pre[i], vb.pre[i]); c != 0) return c;
    }
    // When all shared identifiers are equal, the longer list is higher: "rc" is below "rc.1".
    return va.pre.size() == vb.pre.size() ? 0 : (va.pre.size() < vb.pre.size() ? -1 : 1);
}

Result<ManifestReading> fetch_manifest(const std::string& url, std::string_view current_version,
                                       std::string_view platform) {
    const std::string shown = net::url_for_display(url);
    // Checked before the request, so no connection is attempted for such an endpoint.
    if (is_placeholder(url))
        return make_error(fmt::format("update endpoint is a placeholder: {}", shown));
    net::Request request;
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    request.connect_timeout = std::chrono::seconds(30);
    request.total_timeout = std::chrono::seconds(60);
    request.max_body_bytes = kMaxManifestBytes;
    auto outcome = net::perform(request);
    if (auto* failure = std::get_if<net::Failure>(&outcome))
        return make_error(fmt::format("network error fetching {}: {}", shown, failure->message));
    const auto& response = std::get<net::Response>(outcome);
    if (!response.is_success())
        return make_error(fmt::format("{} from {}", net::status_text(response.status), shown));

    // The reason may contain text from the reply, such as a malformed version, so it goes through
    // quote_reply together with the request's secret values.
    const auto invalid = [&shown, &request](std::string_view why) {
        return make_error(fmt::format("invalid update manifest from {}: {}", shown,
                                      net::quote_reply(why, net::SecretValues::of(request))));
    };
    auto parsed = json::parse_strict(response.body);
    if (!parsed.ok()) return invalid(parsed.error());
    const Json& manifest = parsed.value();
    if (!manifest.is_object()) return invalid("not a JSON object");
    const Json* version = string_member(manifest, "version");
    if (!version) return invalid("no version");
    auto newer = compare_versions(version->get<std::string>(), current_version);
    if (!newer.ok()) return invalid(newer.error());

    ManifestReading reading;
    reading.newer = newer.value() > 0;
    UpdateOffer& offer = reading.offer;
    // A manifest that is not newer needs no package, so missing url or signature members are no
    // error then.
    if (reading.newer) {
        // The top level serves as the package unless `platforms` has an object for this platform.
        // An entry that is an object but lacks its url or signature is an error; there is no
        // second try at the top level.
        const Json* package = &manifest;
        if (auto platforms = manifest.find("platforms");
            platforms != manifest.end() && platforms->is_object()) {
            if (auto entry = platforms->find(std::string(platform));
                entry != platforms->end() && entry->is_object())
                package = &*entry;
        }
        auto read = read_offer(*package, platform);
        if (!read.ok()) return invalid(read.error());
        offer = read.take();
    }
    // Set even when nothing is newer, so the caller can still tell which versions were compared.
    offer.version = version->get<std::string>();
    offer.current_version = std::string(current_version);
    if (const Json* date = string_member(manifest, "pub_date"))
        offer.date = date->get<std::string>();
    if (const Json* notes = string_member(manifest, "notes"))
        offer.body = notes->get<std::string>();
    return reading;
}

std::vector<std::string> endpoints_from_env() {
    std::vector<std::string> out;
    auto value = env::trimmed("ZEMLO_UPDATER_ENDPOINTS");
    if (!value) return out;
    std::string_view rest = *value;
    while (true) {
        const size_t comma = rest.find(',');
        std::string_view item = text::trim(rest.substr(0, comma));
        // Order and duplicates are kept; "a, ,b" gives "a" and "b".
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return out;
}

std::string expand_endpoint(std::string templated, std::string_view target, std::string_view arch) {
    const auto replace_all = [](std::string s, std::string_view from, std::string_view to) {
        // The search goes on after the inserted text, so a value that contains the placeholder
        // itself cannot loop forever.
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
    // The second pass also runs over the inserted target, so "{{arch}}" inside `target` would be
    // replaced as well.
    return replace_all(replace_all(std::move(templated), "{{target}}", target), "{{arch}}", arch);
}

}  // namespace zemlo::update
