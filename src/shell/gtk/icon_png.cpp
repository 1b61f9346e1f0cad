/*
 * Encodes raw RGBA pixels as PNG bytes in memory, checking the dimensions and buffer length before
 * a pixbuf is laid over the pixels.
 */
#include "shell/gtk/icon_png.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fmt/format.h>

namespace zemlo::shell::gtk {

Result<std::string> png_bytes(const RgbaIcon& icon) {
    if (icon.width == 0 || icon.height == 0 || icon.width > kMaxIconSide ||
        icon.height > kMaxIconSide)
        return make_error(fmt::format("unusable icon size {}x{}", icon.width, icon.height));
    // Both sides are within kMaxIconSide here. The encoder will read four bytes per pixel with no
    // row padding, so a 16x16 icon must bring exactly 1024 bytes.
    if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4)
        return make_error("icon pixels do not match its size");
    // Borrows the pixels without copying them; the null destroy function leaves them with the
    // caller.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr);
    if (pixbuf == nullptr) return make_error("cannot wrap the icon pixels");
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const gboolean saved =
        gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string text = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error(fmt::format("cannot encode the icon: {}", text));
    }
    std::string bytes(buffer, size);
    g_free(buffer);
    return bytes;
}

}  // namespace zemlo::shell::gtk
