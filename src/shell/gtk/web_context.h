#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "core/result.h"
#include "page/assets.h"

namespace zemlo::shell::gtk {

struct WebContextOptions {
    std::string identifier;  // names the per-user data and cache folders
    std::string app_name;
    std::string app_version;
    const EmbeddedAssets* assets = nullptr;
    bool automation = false;
};

// Gives the webview an automation session drives (it must be created controlled by automation).
using AutomationViewProvider = std::function<WebKitWebView*()>;

// The one web context of the process: persistent storage, the zemlo: page scheme (secure and
// CORS-enabled, so the page is a secure context) and, with `automation`, WebDriver access.
// Lives until the process ends.
Result<WebKitWebContext*> create_web_context(const WebContextOptions& options,
                                             AutomationViewProvider provider);

// "$XDG_DATA_HOME/<identifier>/webview" (default ~/.local/share) and the same under the cache home.
std::string webview_data_dir(const std::string& identifier);
std::string webview_cache_dir(const std::string& identifier);

}  // namespace zemlo::shell::gtk
