#pragma once

// Notices on the desktop through the notification service of the session bus
// (org.freedesktop.Notifications). Loop thread only.

#include <functional>
#include <string>

namespace zemlo::shell::gtk {

struct NoticeSender {
    std::string app_name;  // the program's name, as the service shows it
    std::string app_id;    // its desktop entry and icon name
};

// Shows `text` as a notice; a click on it (its default action) runs `on_click` on the loop
// thread, when given. Without a service the notice is dropped: said once in the log.
void show_notice(const NoticeSender& sender, const std::string& text,
                 std::function<void()> on_click = nullptr);

}  // namespace zemlo::shell::gtk
