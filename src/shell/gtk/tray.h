#pragma once

#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "shell/shell.h"

// The indicator library's own spelling of its type, declared as its header does.
// NOLINTNEXTLINE(bugprone-reserved-identifier,modernize-use-using)
typedef struct _AppIndicator AppIndicator;

namespace zemlo::shell::gtk {

// A StatusNotifierItem on the session bus with its menu. Loop thread only; the icon stays until
// the object goes.
class TrayIcon {
public:
    // Fails when no session bus can be reached (a host could never show the icon). An icon given
    // that cannot be written out leaves the host's default icon and is only logged.
    // `identifier` names the program's folders, among them the private one the icon is written to.
    static Result<std::unique_ptr<TrayIcon>> create(TraySpec spec, const std::weak_ptr<App>& app,
                                                    const std::string& identifier);

    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon();

    const std::string& id() const { return id_; }

private:
    TrayIcon() = default;

    std::string id_;
    AppIndicator* indicator_ = nullptr;
    GtkWidget* menu_ = nullptr;
    std::string icon_file_;  // ours to remove
};

}  // namespace zemlo::shell::gtk
