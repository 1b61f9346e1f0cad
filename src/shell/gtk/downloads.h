#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace zemlo::shell::gtk {

// An object URL the page made itself: what its download links point at.
bool is_page_download(std::string_view uri);

// Saves the page's own downloads in the user's download folder under a safe, new name; any
// other download is cancelled. Once per context.
void watch_page_downloads(WebKitWebContext* context);

}  // namespace zemlo::shell::gtk
