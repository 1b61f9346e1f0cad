/*
 * Follows each download of a web context through WebKit's signals. The start handler cancels
 * foreign downloads and gives the page's own a `Saving` record, which the later handlers share.
 * Choosing the destination creates the file and fills in the path, a failure notes its reason and
 * removes the file, and the finish handler, which runs in both cases, reads the record to pick the
 * notice.
 */
#include "shell/gtk/downloads.h"

#include <glib/gstdio.h>

#include <string>

#include "core/log.h"
#include "shell/download_name.h"
#include "shell/linux/opener.h"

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

// One page download on its way: where it goes, and why it failed when it did.
struct Saving {
    NoticeSender sender;
    // Empty until the file has been created, which tells `on_failed` whether there is one to
    // remove.
    std::string path;
    // Empty means success when the download finishes.
    std::string failure;
};

// The record belongs to the download object and goes with it; callers must not free it or keep the
// pointer.
Saving* saving_of(WebKitDownload* download) {
    return static_cast<Saving*>(g_object_get_data(G_OBJECT(download), "zemlo-saving"));
}

// The notice's click shows the file in its folder, as the opener's reveal does.
void reveal(const std::string& path) {
    // Both helpers are made at the first click and kept for later ones.
    static const auto launcher = make_process_launcher();
    static const auto file_manager = session_file_manager();
    if (auto shown = reveal_in_folder(path, *launcher, file_manager.get()); !shown.ok())
        logf("[shell] could not show a download in its folder: {}", shown.error());
}

// Returning TRUE tells WebKit the destination has been dealt with, also when the download was
// cancelled instead.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    Saving* saving = saving_of(download);
    auto made = create_download_file(download_folder(), suggested != nullptr ? suggested : "");
    if (!made.ok()) {
        logf("[shell] could not save a download: {}", made.error());
        // Set before the cancel, because cancelling makes WebKit emit "failed" with an error of
        // its own; `on_failed` keeps a reason that is already there, so the notice names the real
        // cause.
        saving->failure = made.error();
        webkit_download_cancel(download);
        return TRUE;
    }
    saving->path = made.take();
    gchar* uri = g_filename_to_uri(saving->path.c_str(), nullptr, nullptr);
    // the file was just created empty and exclusively for this download
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    Saving* saving = saving_of(download);
    const std::string reason = error != nullptr ? error->message : "unknown";
    logf("[shell] a download failed: {}", reason);
    if (saving->failure.empty()) saving->failure = reason;
    // Removes the empty or half-written file, so that a failed download leaves nothing behind.
    if (!saving->path.empty()) g_unlink(saving->path.c_str());
}

// Emitted after a failure too: the one notice says which of the two it was.
void on_finished(WebKitDownload* download, gpointer) {
    const Saving* saving = saving_of(download);
    if (!saving->failure.empty()) {
        show_notice(saving->sender, "下载失败：" + saving->failure);
        return;
    }
    logf("[shell] saved a download as {}", saving->path);
    gchar* name = g_path_get_basename(saving->path.c_str());
    // The click may come after the download and its record are gone, so the action holds its own
    // copy of the path.
    show_notice(saving->sender, std::string("已保存到下载：") + name,
                [path = saving->path] { reveal(path); });
    g_free(name);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    // Tested before any handler is connected: a cancelled foreign download is logged but shows no
    // notice.
    if (uri == nullptr || !is_page_download(uri)) {
        log_line("[shell] cancelled a download that did not come from the page");
        webkit_download_cancel(download);
        return;
    }
    // Attached before the signals are connected, since the handlers use the record without a null
    // check.
    g_object_set_data_full(G_OBJECT(download), "zemlo-saving",
                           new Saving{*static_cast<const NoticeSender*>(data), {}, {}},
                           [](gpointer p) { delete static_cast<Saving*>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

bool is_page_download(std::string_view uri) {
    return uri.starts_with(kPageBlob);
}

// The sender moves to the heap and is freed when the signal handler is disconnected or the context
// goes. A second call for the same context would connect a second handler and double the notices.
void watch_page_downloads(WebKitWebContext* context, NoticeSender sender) {
    g_signal_connect_data(
        context, "download-started", G_CALLBACK(on_download_started),
        new NoticeSender(std::move(sender)),
        [](gpointer p, GClosure*) { delete static_cast<NoticeSender*>(p); }, GConnectFlags{});
}

}  // namespace zemlo::shell::gtk
