/*
 * Converts shortcut texts written by the page into X11 accelerator texts, and checks the exact
 * error for texts that cannot be converted. Both tests are tables run through x11_accelerator,
 * which needs no display or other setup.
 */
#include <string>

#include <gtest/gtest.h>

#include "shell/global_shortcut_keys.h"

namespace zemlo::shell {
namespace {

TEST(ShortcutKeys, ConvertsThePageTextToTheX11Accelerator) {
    // Names match without regard to case and with blanks around the plus sign, and a repeated
    // modifier is written once: Alt+Alt+Space gives <Alt>space. Letters come out in lower case,
    // while function keys keep their capital. A key may stand alone without a modifier, as F12 and
    // VolumeUp do.
    const struct {
        const char* page;
        const char* x11;
    } cases[] = {
        {"Alt+Space", "<Alt>space"},
        {"CommandOrControl+Shift+K", "<Control><Shift>k"},
        {"Ctrl+Alt+Z", "<Control><Alt>z"},
        // one order of modifiers whatever the spelling, so a combination has one text
        {"Shift+Alt+Ctrl+Super+A", "<Control><Alt><Shift><Super>a"},
        {"alt + space", "<Alt>space"},
        {"CmdOrCtrl+Option+KeyQ", "<Control><Alt>q"},
        {"Meta+Digit7", "<Super>7"},
        {"Alt+Alt+Space", "<Alt>space"},
        {"F12", "F12"},
        {"Shift+F24", "<Shift>F24"},
        {"Ctrl+PageDown", "<Control>Page_Down"},
        {"Ctrl+ArrowUp", "<Control>Up"},
        {"Ctrl+Enter", "<Control>Return"},
        {"Ctrl+Plus", "<Control>plus"},
        {"Ctrl+`", "<Control>grave"},
        {"Ctrl+\\", "<Control>backslash"},
        {"Alt+num5", "<Alt>KP_5"},
        {"Alt+NumpadEnter", "<Alt>KP_Enter"},
        {"VolumeUp", "XF86AudioRaiseVolume"},
    };
    for (const auto& c : cases) {
        const auto converted = x11_accelerator(c.page);
        ASSERT_TRUE(converted.ok()) << c.page << ": " << converted.error();
        EXPECT_EQ(converted.value(), c.x11) << c.page;
    }
}

TEST(ShortcutKeys, RefusesWhatNoKeyCanBeGrabbedFor) {
    // Errors quote the text as the page wrote it, blanks included. An empty last part means that
    // the key is missing, as in Alt+, while an empty part before it is an error of its own, as in
    // Ctrl++. Function keys run from F1 to F24, so F0 and F25 are unknown. A part before the last
    // that is a known key gets the order error; otherwise it is an unknown modifier.
    const struct {
        const char* page;
        const char* error;
    } cases[] = {
        {"", "invalid shortcut ``: no key"},
        {"   ", "invalid shortcut `   `: no key"},
        {"Alt+Shift", "invalid shortcut `Alt+Shift`: no key"},
        {"Alt+", "invalid shortcut `Alt+`: no key"},
        {"Ctrl++", "invalid shortcut `Ctrl++`: empty part"},
        {"+Space", "invalid shortcut `+Space`: empty part"},
        {"Alt+Spacebar", "invalid shortcut `Alt+Spacebar`: unknown key `Spacebar`"},
        {"Alt+F25", "invalid shortcut `Alt+F25`: unknown key `F25`"},
        {"Alt+F0", "invalid shortcut `Alt+F0`: unknown key `F0`"},
        {"Alt+!", "invalid shortcut `Alt+!`: unknown key `!`"},
        {"Alt+KeyAB", "invalid shortcut `Alt+KeyAB`: unknown key `KeyAB`"},
        {"Hyper+A", "invalid shortcut `Hyper+A`: unknown modifier `Hyper`"},
        {"Space+Alt", "invalid shortcut `Space+Alt`: `Space` must be the last part"},
        {"A+B", "invalid shortcut `A+B`: `A` must be the last part"},
    };
    for (const auto& c : cases) {
        const auto converted = x11_accelerator(c.page);
        // A text that converts by mistake is printed with its result, which tells which rule let
        // it through.
        ASSERT_FALSE(converted.ok()) << c.page << " gave " << converted.value();
        EXPECT_EQ(converted.error(), c.error);
    }
}

}  // namespace
}  // namespace zemlo::shell
