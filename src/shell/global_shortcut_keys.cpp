/*
 * Parses a shortcut from left to right, cutting it at each plus sign. Every part but the last must
 * be a modifier and sets a bit; the last must be a key and ends the parse. Modifiers and most
 * named keys come from the two tables, while letters, digits, keypad digits and function keys are
 * worked out from the name. The output is built from the bits and not from the input order, which
 * makes it usable as a key for comparing shortcuts. Errors quote the whole shortcut as it was
 * given.
 */
#include "shell/global_shortcut_keys.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "core/text.h"

namespace zemlo::shell {
namespace {

// One bit each, so naming a modifier twice, as in "Ctrl+Control+K", changes nothing.
enum Modifier : unsigned { Control = 1, Alt = 2, Shift = 4, Super = 8 };

// Names are compared in lower case.
constexpr std::pair<std::string_view, Modifier> kModifiers[] = {
    {"ctrl", Control},      {"control", Control}, {"commandorcontrol", Control},
    {"cmdorctrl", Control}, {"alt", Alt},         {"option", Alt},
    {"shift", Shift},       {"super", Super},     {"meta", Super},
    {"command", Super},     {"cmd", Super},       {"win", Super},
};

// Keys whose X11 name is not simply derived from the page's name.
constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
    {"space", "space"},
    {"tab", "Tab"},
    {"enter", "Return"},
    {"return", "Return"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"ins", "Insert"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"arrowup", "Up"},
    {"arrowdown", "Down"},
    {"arrowleft", "Left"},
    {"arrowright", "Right"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"printscreen", "Print"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
    {"scrolllock", "Scroll_Lock"},
    {"pause", "Pause"},
    {"plus", "plus"},
    {"-", "minus"},
    {"minus", "minus"},
    {"=", "equal"},
    {"equal", "equal"},
    {",", "comma"},
    {"comma", "comma"},
    {".", "period"},
    {"period", "period"},
    {"/", "slash"},
    {"slash", "slash"},
    {"\\", "backslash"},
    {"backslash", "backslash"},
    {";", "semicolon"},
    {"semicolon", "semicolon"},
    {"'", "apostrophe"},
    {"quote", "apostrophe"},
    {"`", "grave"},
    {"backquote", "grave"},
    {"[", "bracketleft"},
    {"bracketleft", "bracketleft"},
    {"]", "bracketright"},
    {"bracketright", "bracketright"},
    {"numadd", "KP_Add"},
    {"numpadadd", "KP_Add"},
    {"numsub", "KP_Subtract"},
    {"numpadsubtract", "KP_Subtract"},
    {"nummult", "KP_Multiply"},
    {"numpadmultiply", "KP_Multiply"},
    {"numdiv", "KP_Divide"},
    {"numpaddivide", "KP_Divide"},
    {"numdec", "KP_Decimal"},
    {"numpaddecimal", "KP_Decimal"},
    {"numpadenter", "KP_Enter"},
    {"volumeup", "XF86AudioRaiseVolume"},
    {"audiovolumeup", "XF86AudioRaiseVolume"},
    {"volumedown", "XF86AudioLowerVolume"},
    {"audiovolumedown", "XF86AudioLowerVolume"},
    {"volumemute", "XF86AudioMute"},
    {"audiovolumemute", "XF86AudioMute"},
    {"mediaplaypause", "XF86AudioPlay"},
    {"mediastop", "XF86AudioStop"},
    {"medianexttrack", "XF86AudioNext"},
    {"mediaprevioustrack", "XF86AudioPrev"},
};

// Plain ASCII range tests: they don't depend on the locale and, unlike `std::isdigit`, are defined
// for negative `char` values.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// Lower case only, which is enough because the names tested here have been through `ascii_lower`.
bool is_letter(char c) {
    return c >= 'a' && c <= 'z';
}

std::optional<Modifier> modifier_named(std::string_view lower) {
    for (const auto& [name, modifier] : kModifiers)
        if (name == lower) return modifier;
    return std::nullopt;
}

// Tries the derived names first and the table last. The argument must already be in lower case, as
// the tables are compared byte for byte.
std::optional<std::string> key_named(std::string_view lower) {
    // "keyk" becomes "k" here, and "digit5" becomes "5" below. The exact length tests leave longer
    // names that begin the same way untouched.
    if (lower.starts_with("key") && lower.size() == 4 && is_letter(lower[3]))
        lower.remove_prefix(3);
    if (lower.starts_with("digit") && lower.size() == 6 && is_digit(lower[5]))
        lower.remove_prefix(5);
    if (lower.size() == 1 && (is_letter(lower[0]) || is_digit(lower[0]))) return std::string(lower);

    // "num5" and "numpad5" both give "KP_5". The size test leaves names such as "numadd" to the
    // table.
    for (std::string_view prefix : {"numpad", "num"}) {
        if (lower.starts_with(prefix) && lower.size() == prefix.size() + 1 &&
            is_digit(lower.back()))
            return fmt::format("KP_{}", lower.back());
    }
    // F1 to F24.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' && is_digit(lower[1]) &&
        lower[1] != '0' && (lower.size() == 2 || is_digit(lower[2]))) {
        // At most two digits get here, so `stoi` can neither throw nor overflow. "f0" and "f05"
        // fail the test for a leading zero, and "f25" goes on to the table, which doesn't have it.
        const int n = std::stoi(std::string(lower.substr(1)));
        if (n <= 24) return fmt::format("F{}", n);
    }
    for (const auto& [name, keysym] : kKeys)
        if (name == lower) return std::string(keysym);
    return std::nullopt;
}

Error invalid(std::string_view shortcut, std::string_view cause) {
    return make_error(fmt::format("invalid shortcut `{}`: {}", shortcut, cause));
}

}  // namespace

// For "Shift+CmdOrCtrl+K" the first two rounds set Shift and Control; the third finds no further
// plus, looks up "k" and returns "<Control><Shift>k".
Result<std::string> x11_accelerator(std::string_view shortcut) {
    unsigned modifiers = 0;
    std::string_view rest = shortcut;
    for (;;) {
        const auto plus = rest.find('+');
        const std::string_view part = text::trim(rest.substr(0, plus));
        // "Ctrl+" leaves an empty last part and reports "no key"; "Ctrl++" has an empty part
        // before its second plus and reports "empty part". The plus key therefore has to be
        // written by name.
        if (part.empty()) return invalid(shortcut, plus == rest.npos ? "no key" : "empty part");
        const std::string lower = text::ascii_lower(part);
        if (plus == rest.npos) {
            // Without this test "Ctrl+Shift" would be reported as an unknown key instead of a
            // missing one.
            if (modifier_named(lower)) return invalid(shortcut, "no key");
            const auto key = key_named(lower);
            if (!key) return invalid(shortcut, fmt::format("unknown key `{}`", part));
            std::string out;
            if (modifiers & Control) out += "<Control>";
            if (modifiers & Alt) out += "<Alt>";
            if (modifiers & Shift) out += "<Shift>";
            if (modifiers & Super) out += "<Super>";
            return out + *key;
        }
        const auto modifier = modifier_named(lower);
        if (!modifier) {
            // The key lookup only picks the message: "K+Ctrl" is told that `K` must come last,
            // "Foo+K" that `Foo` is no modifier.
            return invalid(shortcut, key_named(lower)
                                         ? fmt::format("`{}` must be the last part", part)
                                         : fmt::format("unknown modifier `{}`", part));
        }
        modifiers |= *modifier;
        // Drops the part and its plus, so `rest` shrinks in each round and the loop ends.
        rest.remove_prefix(plus + 1);
    }
}

}  // namespace zemlo::shell
