#include "shell/gtk/locale.h"

#include <clocale>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "core/log.h"

namespace zemlo::shell::gtk {
namespace {

constexpr const char* kChinese = "zh_CN.UTF-8";

// The C library's own locale ("C", "POSIX", "C.UTF-8"), whose messages are English.
bool is_plain_locale(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

}  // namespace

void choose_locale() {
    (void)std::setlocale(LC_ALL, "");
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    const std::string asked = messages != nullptr ? messages : "";
    if (!is_plain_locale(asked)) return;
    if (std::setlocale(LC_ALL, kChinese) == nullptr) {
        logf(
            "[shell] the locale is {}, and {} is not installed: the toolkit's dialogs stay in "
            "English",
            asked.empty() ? "C" : asked, kChinese);
        return;
    }
    // GTK would otherwise set the environment's locale again when it starts.
    gtk_disable_setlocale();
    logf("[shell] the locale is {}: the toolkit's dialogs use {}", asked.empty() ? "C" : asked,
         kChinese);
}

}  // namespace zemlo::shell::gtk
