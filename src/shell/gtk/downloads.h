#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/gtk/notices.h"

namespace zemlo::shell::gtk {

// An object URL the page made itself: what its download links point at.
bool is_page_download(std::string_view uri);

// Saves the page's own downloads in the user's download folder under a safe, new name, and says
// on the desktop where each went (a click shows it in its folder) or why it failed; any other
// download is cancelled. Once per context.
void watch_page_downloads(WebKitWebContext* context, NoticeSender sender);

}  // namespace zemlo::shell::gtk
