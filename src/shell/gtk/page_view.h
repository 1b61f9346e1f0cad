#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/app_context.h"
#include "shell/linux/host.h"

namespace zemlo::shell::gtk {

// What every page needs to carry its invocations; owned by the application, outlives the pages.
struct PageRouting {
    const ShellHost* host = nullptr;
    std::string bridge_key;
};

struct PageViewOptions {
    std::string label;  // of the window and its webview
    bool devtools = false;
    bool automation = false;
    Rgba8 background;
};

struct PageHooks {
    const PageRouting* routing = nullptr;
    std::weak_ptr<App> app;
    // Runs a script in this page; callable from any thread.
    std::function<void(std::string script)> eval;
};

// A webview that runs the bridge and refuses to take its top frame off the page origin.
GtkWidget* create_page_view(WebKitWebContext* context, const PageViewOptions& options,
                            PageHooks hooks);

// "zemlo://localhost/" followed by the configured page file.
std::string page_url(const std::string& configured);

// Hands a script to the page; the result is never read. Loop thread only.
void run_script(WebKitWebView* view, const std::string& script);

}  // namespace zemlo::shell::gtk
