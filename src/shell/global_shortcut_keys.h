#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace zemlo::shell {

// Turns the page's shortcut text into the X11 accelerator text the key grabber takes:
// "Alt+Space" -> "<Alt>space", "CommandOrControl+Shift+K" -> "<Control><Shift>k".
//
// The text is modifiers and one key joined by "+", the key last; names are case-insensitive and
// blanks around them are ignored. Modifiers:
//   Ctrl, Control, CommandOrControl, CmdOrCtrl -> <Control>
//   Alt, Option                                -> <Alt>
//   Shift                                      -> <Shift>
//   Super, Meta, Command, Cmd, Win             -> <Super>
// Keys: A-Z (also KeyA), 0-9 (also Digit0), F1-F24, Space, Tab, Enter/Return, Backspace,
// Delete/Del, Insert, Escape/Esc, Up/Down/Left/Right (also ArrowUp...), Home, End, PageUp,
// PageDown, PrintScreen, CapsLock, NumLock, ScrollLock, Pause, Plus, the unshifted punctuation
// (- = , . / \ ; ' ` [ ]) or their names (Minus, Equal, Comma, Period, Slash, Backslash,
// Semicolon, Quote, Backquote, BracketLeft, BracketRight), the keypad (num0-num9, Numpad0-9,
// numadd, numsub, nummult, numdiv, numdec, NumpadEnter) and the media keys (VolumeUp,
// VolumeDown, VolumeMute, MediaPlayPause, MediaStop, MediaNextTrack, MediaPreviousTrack).
//
// The modifiers come out in one fixed order (Control, Alt, Shift, Super), so two spellings of a
// combination give the same text.
[[nodiscard]] Result<std::string> x11_accelerator(std::string_view shortcut);

}  // namespace zemlo::shell
