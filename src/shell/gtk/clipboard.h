#pragma once

#include <memory>

#include "shell/service.h"

namespace zemlo::shell::gtk {

// "plugin:clipboard-manager|<command>", on the clipboard of Ctrl+C and Ctrl+V (not the primary
// selection):
//   read_text              -> the text; null when the clipboard holds no text or an empty one
//   write_text {text}      -> null
// The work runs on the loop thread whichever thread the call arrives on.
std::unique_ptr<Service> make_clipboard_service();

}  // namespace zemlo::shell::gtk
