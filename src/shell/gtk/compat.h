#pragma once

// Workarounds for the GTK 3 / WebKitGTK 4.1 generation of the toolkit, kept in one place.

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zemlo::shell::gtk::compat {

// Placement, stacking and focus requests rely on X11 (a Wayland compositor ignores them), so the
// program runs through XWayland there. Remove once the window operations have a Wayland path.
inline void force_x11_backend() {
    setenv("GDK_BACKEND", "x11", 1);
}

// Read once: the painting, scrolling and backdrop choices all ask, for every page view.
inline bool has_render_node() {
    static const bool found = [] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
            if (entry.path().filename().string().starts_with("renderD")) return true;
        }
        return false;
    }();
    return found;
}

// Without a render node the only GL is the software rasteriser, where each new GPU painting
// program of Skia costs a shader compile on the CPU (tens of milliseconds, on every launch, at a
// panel's first frame); WebKit's CPU painting has no such cost. A choice the user made stands.
inline void prefer_cpu_painting_without_gpu() {
    if (std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") != nullptr) return;
    if (!has_render_node()) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

// Scrolled on their own thread, a panel's scroll areas become layers of their own that the
// software rasteriser composites again in every frame of an animation: several times the processor
// time of a panel opening, and its first frames late. Without a GPU they scroll with the page.
inline void prefer_page_scrolling_without_gpu(WebKitSettings* settings) {
    if (has_render_node()) return;
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::string_view(webkit_feature_get_identifier(feature)) == "AsyncOverflowScrolling") {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

// Without a GPU the software rasteriser blurs a backdrop again in every frame that changes: the
// bar's blur alone is most of the processor time of a panel's opening, and makes its frames late.
// Nothing of the page lies behind the bar (the desktop is never a backdrop), so it looks the same
// unblurred; toasts and dialogs keep their translucent fill without the blur.
inline void prefer_flat_backdrops_without_gpu(WebKitUserContentManager* content) {
    if (has_render_node()) return;
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
        "* { -webkit-backdrop-filter: none !important; backdrop-filter: none !important; }",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, sheet);
    webkit_user_style_sheet_unref(sheet);
}

// The 4.1 API hands "script-message-received" a WebKitJavascriptResult; the webkitgtk-6.0 API
// (GTK 4) passes the JSCValue itself. Remove when moving to webkitgtk-6.0.
inline JSCValue* script_message_value(WebKitJavascriptResult* result) {
    return webkit_javascript_result_get_js_value(result);
}

// A timestamp for focus requests made outside any input event (a command from the page, a second
// copy's hand-over): X11 window managers refuse activation with time 0, while the server's "now"
// counts as fresh. GTK 4 drops this call; remove together with the X11 backend.
inline guint32 focus_timestamp(GdkWindow* window) {
    const guint32 current = gtk_get_current_event_time();
    if (current != GDK_CURRENT_TIME) return current;
    if (GDK_IS_X11_WINDOW(window)) return gdk_x11_get_server_time(window);
    return GDK_CURRENT_TIME;
}

}  // namespace zemlo::shell::gtk::compat
