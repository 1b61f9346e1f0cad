/*
 * Builds the program's fixed configuration from compiled-in constants and checks version strings.
 * build_app_context fills in the product data, the single window, the updater settings and the
 * package data, then attaches the icon and the access lists. The version is kept as plain text in
 * the config and in parsed form in the package data, so kVersion must satisfy parse_semver.
 */
#include "config/app_context.h"

#include <charconv>

#include <fmt/format.h>

#include "config/capability.h"
#include "config/identity.h"

namespace zemlo::config {

Result<shell::SemVer> parse_semver(std::string_view text) {
    shell::SemVer v;
    v.text = std::string(text);
    std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        // For "1.20.3-rc1" the three passes read 1, 20 and 3 and leave p at "-". from_chars takes
        // no sign for an unsigned type and reports a number too large for 64 bits, so both end in
        // the error below.
        auto [next, ec] = std::from_chars(p, end, *parts[i]);
        if (ec != std::errc() || next == p)
            return make_error(fmt::format("invalid version `{}`", text));
        // Refuses leading zeros: "01.2.3" fails because the part is two characters long and starts
        // with 0, while a lone "0" passes.
        if (next - p > 1 && *p == '0') return make_error(fmt::format("invalid version `{}`", text));
        p = next;
        if (i < 2) {
            if (p == end || *p != '.') return make_error(fmt::format("invalid version `{}`", text));
            ++p;
        }
    }
    // Pre-release and build suffixes are accepted as they stand.
    if (p != end && *p != '-' && *p != '+')
        return make_error(fmt::format("invalid version `{}`", text));
    return v;
}

namespace {

shell::WindowConfig main_window() {
    shell::WindowConfig w;
    // The grants in build_access_authority name this label in window_patterns, so the two must
    // change together.
    w.label = "main";
    w.title = kProductName;
    w.url = "index.html";
    w.width = 466.0;
    w.height = 76.0;
    w.min_width = 466.0;
    w.min_height = 20.0;
    w.transparent = true;
    w.visible = false;
    w.decorations = false;
    w.always_on_bottom = true;
    w.shadow = false;
    w.background_color = shell::Rgba8{0, 0, 0, 0};
    return w;
}

}  // namespace

Result<shell::AppContext> build_app_context(const EmbeddedAssets& assets) {
    shell::AppContext ctx;
    shell::BuiltInConfig& c = ctx.config;
    c.product_name = kProductName;
    c.version = kVersion;
    c.identifier = kIdentifier;
    c.windows.push_back(main_window());
    c.dev_url = "http://127.0.0.1:5173/";
    if (!c.dev_url.starts_with("http://")) return make_error("invalid development server address");
    c.frontend_dist = "../web/dist";
    c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};
    c.plugins = nlohmann::ordered_json::object();
    // These are plain literals, not fmt format strings, so the double braces stay in the addresses
    // as they are.
    c.plugins["updater"]["endpoints"] = nlohmann::ordered_json::array(
        {std::string(kUpdateServer) + "/zemlo/updates/{{target}}/{{arch}}/latest.json",
         std::string(kUpdateServer) + "/zemlo/updates/latest.json"});
    c.plugins["updater"]["pubkey"] = kUpdatePublicKey;
    // Only the address is stored, so `assets` must outlive the returned context.
    ctx.assets = &assets;
    ctx.default_window_icon = default_window_icon();
    ctx.package.name = kProductName;
    ctx.package.version = ZTRY(parse_semver(kVersion));
    ctx.package.authors = kPackageAuthors;
    ctx.package.description = kPackageDescription;
    ctx.package.package_name = kPackageName;
    ctx.pattern = shell::InvokePattern::Brownfield;
    ctx.acl = build_access_authority();
    return ctx;
}

}  // namespace zemlo::config
