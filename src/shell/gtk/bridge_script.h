#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::shell::gtk {

// Name of the WebKit script message handler the bridge posts to.
inline constexpr const char* kMessageHandler = "zemloIpc";

// A fresh random secret for one run; only the injected script knows it.
Result<std::string> new_bridge_key();

// The script injected at document start into the top frame: it defines `window.__ZEMLO_SHELL__`
// and `window.__zemloIpc` on pages of the zemlo: scheme and does nothing anywhere else.
std::string bridge_script(std::string_view key);

}  // namespace zemlo::shell::gtk
