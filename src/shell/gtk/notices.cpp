/*
 * Shows desktop notices over the session bus and runs a callback when one is clicked. Sending is
 * asynchronous: the callback travels with the call, is filed under the id in the reply, and waits
 * there for a signal carrying the same id. A click on the default action removes and runs it,
 * while a close only removes it. The shared state has no lock, so all of this belongs on the loop
 * thread.
 */
#include "shell/gtk/notices.h"

#include <gio/gio.h>

#include <map>
#include <memory>

#include "core/log.h"

namespace zemlo::shell::gtk {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The service shows the label of the default action only where it shows actions as buttons.
constexpr const char* kOpenFolder = "打开所在文件夹";

// What the notices shown so far do when clicked, by the id the service gave them, and the bus
// they came through, held for the process so that its subscription stays.
struct Clicks {
    std::map<guint32, std::function<void()>> by_id;
    GDBusConnection* bus = nullptr;
    bool warned = false;
};

Clicks& clicks() {
    static auto* state = new Clicks();  // loop thread only; kept to the end of the process
    return *state;
}

// One flag covers both kinds of failure, so after the first message later ones stay silent
// whatever their cause.
void warn_once(const char* what, const GError* error) {
    if (clicks().warned) return;
    clicks().warned = true;
    logf("[shell] no desktop notices: {} ({})", what,
         error != nullptr ? error->message : "unknown error");
}

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
               GVariant* parameters, gpointer) {
    if (g_strcmp0(signal, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        // The service may also signal about other programs' notices; an id not filed here is
        // ignored.
        auto it = clicks().by_id.find(id);
        if (it == clicks().by_id.end() || g_strcmp0(action, "default") != 0) return;
        // Moved out and erased before the call, so the callback can show another notice or change
        // the map without touching a dead entry, and a second click finds nothing.
        auto run = std::move(it->second);
        clicks().by_id.erase(it);
        run();
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        clicks().by_id.erase(id);
    }
}

GDBusConnection* subscribed_bus() {
    // A failed connection is not remembered, so the next notice tries again; a successful one
    // subscribes just once.
    if (clicks().bus != nullptr) return clicks().bus;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        warn_once("the session bus cannot be reached", error);
        g_clear_error(&error);
        return nullptr;
    }
    // Any sender: the service's unique name is not known before its first answer.
    g_dbus_connection_signal_subscribe(bus, nullptr, kName, nullptr, kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, &on_signal, nullptr, nullptr);
    clicks().bus = bus;
    return bus;
}

struct Pending {
    std::function<void()> on_click;
};

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership back from the call, so the callback is freed on the failure path too.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        warn_once("the notification service did not answer", error);
        g_clear_error(&error);
        return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    // Notices without a callback are not filed, so the map holds only clickable ones.
    if (pending->on_click) clicks().by_id[id] = std::move(pending->on_click);
}

}  // namespace

void show_notice(const NoticeSender& sender, const std::string& text,
                 std::function<void()> on_click) {
    GDBusConnection* bus = subscribed_bus();
    if (bus == nullptr) return;
    // g_variant_new below consumes both builders, so neither is cleared here. Without a callback
    // the action list stays empty and the notice offers no click.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (on_click) {
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", kOpenFolder);
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(sender.app_id.c_str()));
    g_dbus_connection_call(
        bus, kName, kPath, kName, "Notify",
        g_variant_new("(susssasa{sv}i)", sender.app_name.c_str(), 0U, sender.app_id.c_str(),
                      text.c_str(), "", &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &on_shown,
        new Pending{std::move(on_click)});
}

}  // namespace zemlo::shell::gtk
