/*
 * Asks the desktop's file manager over D-Bus to show an item, and reports whether the request went
 * out. show_item takes the session bus, has offered() check that the service runs or can be
 * started, and then lets send() post the call. The two questions to the bus block for at most a
 * second each, while the request itself is not waited for, so true means sent and not that a
 * window appeared.
 */
#include "shell/linux/file_manager.h"

#include <gio/gio.h>

namespace zemlo::shell {
namespace {

// Serves both as the bus name and as the interface name of the call.
constexpr const char* kName = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";
constexpr int kBusTimeoutMs = 1000;

// A bounded question to the bus itself; null when it does not answer.
GVariant* ask_bus(GDBusConnection* bus, const char* method, GVariant* args, const char* type) {
    // The call consumes a floating args value; a reply that comes back belongs to the caller, who
    // has to unref it.
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, args, G_VARIANT_TYPE(type),
                                       G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr);
}

bool offered(GDBusConnection* bus) {
    gboolean running = FALSE;
    if (GVariant* reply = ask_bus(bus, "NameHasOwner", g_variant_new("(s)", kName), "(b)")) {
        g_variant_get(reply, "(b)", &running);
        g_variant_unref(reply);
    }
    if (running) return true;
    bool startable = false;
    if (GVariant* reply = ask_bus(bus, "ListActivatableNames", nullptr, "(as)")) {
        GVariantIter* names = nullptr;
        const gchar* name = nullptr;
        g_variant_get(reply, "(as)", &names);
        // "&s" lends a pointer into the reply, so the reply is released only after the loop.
        while (!startable && g_variant_iter_next(names, "&s", &name))
            startable = g_strcmp0(name, kName) == 0;
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    return startable;
}

class SessionFileManager final : public FileManager {
public:
    bool show_item(const std::string& path) override {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus == nullptr) return false;
        const bool shown = offered(bus) && send(bus, path);
        g_object_unref(bus);
        return shown;
    }

private:
    // Sent without waiting for the reply: a file manager the bus starts first may take seconds.
    static bool send(GDBusConnection* bus, const std::string& path) {
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (uri == nullptr) return false;
        const gchar* uris[] = {uri, nullptr};
        g_dbus_connection_call(bus, kName, kPath, kName, "ShowItems",
                               g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               -1, nullptr, nullptr, nullptr);
        g_free(uri);
        // Out before the caller lets the connection go.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        return true;
    }
};

}  // namespace

std::shared_ptr<FileManager> session_file_manager() {
    return std::make_shared<SessionFileManager>();
}

}  // namespace zemlo::shell
