#pragma once

#include <memory>

#include "shell/service.h"

namespace zemlo::shell::gtk {

// "plugin:global-shortcut|<command>": key combinations grabbed on the whole X11 display. A
// combination is written as the page writes it ("Alt+Space", "CommandOrControl+Shift+K"); the
// names it may use are those of x11_accelerator (shell/global_shortcut_keys.h), and two spellings
// of one combination are the same combination.
//   is_registered {shortcut}                  -> true when this program holds the combination
//   register {shortcuts: [text...]} | {shortcut}
//       -> null. All or nothing: when one combination fails, those taken by this call are let go
//          and the call fails with "{shortcut} 快捷键注册失败: 已被占用" (another program holds
//          it), "... 已注册" (this program already does), "... 需要 X11 显示" (no X11 display)
//          or the text of a name it cannot read.
//   unregister {shortcuts: [text...]} | {shortcut}
//       -> null; combinations this program does not hold are passed over.
// Each press of a held combination sends every page the event "global-shortcut" (kShortcutEvent)
// with the payload {"shortcut": <the text given to register>, "state": "Pressed"}. The display
// tells the grabbing program of presses only, so no "Released" follows.
inline constexpr const char* kShortcutEvent = "global-shortcut";

// Loop thread, after gtk_init.
std::unique_ptr<Service> make_global_shortcut_service();

}  // namespace zemlo::shell::gtk
