#include "shell/gtk/downloads.h"

#include <glib/gstdio.h>

#include <string>

#include "core/log.h"
#include "shell/download_name.h"

namespace zemlo::shell::gtk {
namespace {

constexpr std::string_view kPageBlob = "blob:zemlo://localhost/";

// The XDG download folder, else ~/Downloads; made when missing.
std::string download_folder() {
    const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    std::string folder = xdg != nullptr ? xdg : std::string(g_get_home_dir()) + "/Downloads";
    g_mkdir_with_parents(folder.c_str(), 0755);
    return folder;
}

struct Saving {
    std::string path;
    bool failed = false;
};

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    auto made = create_download_file(download_folder(), suggested != nullptr ? suggested : "");
    if (!made.ok()) {
        logf("[shell] could not save a download: {}", made.error());
        webkit_download_cancel(download);
        return TRUE;
    }
    auto* saving = new Saving{made.take()};
    g_object_set_data_full(G_OBJECT(download), "zemlo-saving", saving,
                           [](gpointer p) { delete static_cast<Saving*>(p); });
    gchar* uri = g_filename_to_uri(saving->path.c_str(), nullptr, nullptr);
    // the file was just created empty and exclusively for this download
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    auto* saving = static_cast<Saving*>(g_object_get_data(G_OBJECT(download), "zemlo-saving"));
    logf("[shell] a download failed: {}", error != nullptr ? error->message : "unknown");
    if (saving == nullptr) return;
    saving->failed = true;
    g_unlink(saving->path.c_str());
}

void on_finished(WebKitDownload* download, gpointer) {
    auto* saving = static_cast<Saving*>(g_object_get_data(G_OBJECT(download), "zemlo-saving"));
    if (saving != nullptr && !saving->failed) logf("[shell] saved a download as {}", saving->path);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri == nullptr || !is_page_download(uri)) {
        log_line("[shell] cancelled a download that did not come from the page");
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

bool is_page_download(std::string_view uri) {
    return uri.starts_with(kPageBlob);
}

void watch_page_downloads(WebKitWebContext* context) {
    if (g_object_get_data(G_OBJECT(context), "zemlo-downloads") != nullptr) return;
    g_object_set_data(G_OBJECT(context), "zemlo-downloads", GINT_TO_POINTER(1));
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace zemlo::shell::gtk
