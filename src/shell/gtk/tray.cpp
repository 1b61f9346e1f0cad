#include "shell/gtk/tray.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <libayatana-appindicator/app-indicator.h>

#include "core/log.h"
#include "core/private_file.h"
#include "shell/gtk/icon_png.h"
#include "shell/linux/single_instance.h"

// How the tray behaves here, compared with the notification area the program was designed for:
// the icon is a StatusNotifierItem, and its host (the panel) decides what a click does. Hosts open
// the menu on a left click as on a right click, and the item API reports neither, so
// `on_icon_event` is never called and `menu_on_left_click` cannot be honoured; the menu's
// "show-bar" item is the way back to the bar. No click is made up to stand in for the missing one.

namespace zemlo::shell::gtk {
namespace {

// Shown by the host when the program has no icon of its own.
constexpr const char* kFallbackIconName = "application-x-executable";

struct ItemBinding {
    std::weak_ptr<App> app;
    std::string id;
    std::function<void(const AppHandle&, const std::string&)> handler;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
    const auto* binding = static_cast<const ItemBinding*>(data);
    auto app = binding->app.lock();
    if (app && binding->handler) binding->handler(app, binding->id);
}

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// Stock GNOME and plain window managers run no host: the menu's items must be reachable without it.
void log_no_host() {
    log_line(
        "[tray] no StatusNotifier host on the session bus: the tray icon and its menu stay hidden "
        "until one starts; launch zemlo again to show the bar, run zemlo --quit to quit");
}

void on_host_registered(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply == nullptr) return;  // a watcher that cannot say tells us nothing
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool registered =
        !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    if (!registered) log_no_host();
}

// Without a host the item is still published: a panel started later picks it up. The watcher is
// another program, so it is asked without waiting on it.
void check_for_host(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (reply == nullptr) return;
    gboolean watched = TRUE;
    g_variant_get(reply, "(b)", &watched);
    g_variant_unref(reply);
    if (!watched) {
        log_no_host();
        return;
    }
    g_dbus_connection_call(bus, kWatcherName, "/StatusNotifierWatcher",
                           "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr,
                           &on_host_registered, nullptr);
}

// The indicator talks to the host over the session bus; without one it would only warn and show
// nothing, so the caller is told instead. The connection is the process-wide shared one that the
// indicator library also uses, so asking for it costs nothing later.
Result<void> require_session_bus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::string text = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error(
            fmt::format("no status notifier host: the session bus cannot be reached ({})", text));
    }
    check_for_host(bus);
    g_object_unref(bus);
    return ok();
}

Result<std::string> icon_folder(const std::string& identifier) {
    const std::string folder = ZTRY(default_runtime_folder(identifier)) + "/zemlo";
    if (auto made = files::make_private_folder(folder); !made.ok())
        return make_error(fmt::format("not a private folder {}: {}", folder, made.error()));
    return folder;
}

// A new file of our own in the private folder; gives its full path.
Result<std::string> write_icon_file(const std::string& folder, const std::string& bytes) {
    std::string path = folder + "/tray-XXXXXX.png";
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0) return make_error(fmt::format("cannot create {}: {}", path, std::strerror(errno)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return make_error(fmt::format("cannot write {}: {}", path, std::strerror(err)));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

Result<std::string> icon_file(const RgbaIcon& icon, const std::string& identifier) {
    const std::string bytes = ZTRY(png_bytes(icon));
    return write_icon_file(ZTRY(icon_folder(identifier)), bytes);
}

GtkWidget* build_menu(const Menu& menu, const std::weak_ptr<App>& app,
                      const std::function<void(const AppHandle&, const std::string&)>& handler) {
    GtkWidget* widget = gtk_menu_new();
    g_object_ref_sink(widget);
    for (const auto& item : menu.items) {
        GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
        gtk_widget_set_sensitive(entry, item.enabled ? TRUE : FALSE);
        g_signal_connect_data(
            entry, "activate", G_CALLBACK(on_item_activate), new ItemBinding{app, item.id, handler},
            [](gpointer p, GClosure*) { delete static_cast<ItemBinding*>(p); }, GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(widget), entry);
    }
    gtk_widget_show_all(widget);
    return widget;
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TraySpec spec, const std::weak_ptr<App>& app,
                                                   const std::string& identifier) {
    if (spec.id.empty()) return make_error("the tray needs an id");
    ZTRY(require_session_bus());

    std::unique_ptr<TrayIcon> tray(new TrayIcon());
    tray->id_ = spec.id;
    std::string icon_name = kFallbackIconName;
    std::string theme_path;
    if (spec.icon) {
        auto written = icon_file(*spec.icon, identifier);
        if (written.ok()) {
            tray->icon_file_ = written.take();
            const auto slash = tray->icon_file_.rfind('/');
            theme_path = tray->icon_file_.substr(0, slash);
            // The host looks the name up in the theme path, without the extension.
            icon_name = tray->icon_file_.substr(slash + 1, tray->icon_file_.size() - slash - 5);
        } else {
            logf("[shell] the tray shows the default icon: {}", written.error());
        }
    }

    tray->indicator_ = theme_path.empty()
                           ? app_indicator_new(spec.id.c_str(), icon_name.c_str(),
                                               APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
                           : app_indicator_new_with_path(spec.id.c_str(), icon_name.c_str(),
                                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                         theme_path.c_str());
    if (tray->indicator_ == nullptr) return make_error("cannot create the status notifier item");
    // Hosts show the title as the tooltip; the icon description is read aloud.
    app_indicator_set_title(tray->indicator_, spec.tooltip.c_str());
    app_indicator_set_icon_full(tray->indicator_, icon_name.c_str(), spec.tooltip.c_str());

    tray->menu_ = build_menu(spec.menu, app, spec.on_menu_event);
    app_indicator_set_menu(tray->indicator_, GTK_MENU(tray->menu_));
    app_indicator_set_status(tray->indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::~TrayIcon() {
    if (indicator_ != nullptr) {
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(indicator_);
    }
    if (menu_ != nullptr) {
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
    }
    if (!icon_file_.empty()) ::unlink(icon_file_.c_str());
}

}  // namespace zemlo::shell::gtk
