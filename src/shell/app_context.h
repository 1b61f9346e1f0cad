#pragma once

// What the shell is started with: the program's built-in configuration, its page files, its icon
// and its access lists, assembled once before the shell exists and read-only afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "page/assets.h"
#include "shell/gate.h"
#include "shell/icon.h"

namespace zemlo::shell {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The window settings of the built-in configuration, the shell's defaults included; this shell
// reads what it can act on (maximizable, incognito and the like stay the configuration's record).
struct WindowConfig {
    std::string label = "main";
    std::string title;
    std::string url = "index.html";
    double width = 800, height = 600;
    std::optional<double> min_width, min_height;
    std::optional<double> max_width, max_height;
    bool transparent = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool shadow = true;
    std::optional<Rgba8> background_color;
    bool resizable = true, maximizable = true, minimizable = true, closable = true;
    bool focus = true;
    bool skip_taskbar = false;
    bool center = false;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool drag_drop_enabled = true;
};

struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string text;
};

struct AppPackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct BuiltInConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    // Build and packaging settings, never read by the running program.
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
    nlohmann::ordered_json plugins;  // {"updater": {"endpoints": [...], "pubkey": "..."}}
};

enum class InvokePattern { Brownfield };

struct AppContext {
    BuiltInConfig config;
    const EmbeddedAssets* assets = nullptr;
    std::optional<RgbaIcon> default_window_icon;
    AppPackageInfo package;
    InvokePattern pattern = InvokePattern::Brownfield;
    AccessAuthority acl;
};

}  // namespace zemlo::shell
