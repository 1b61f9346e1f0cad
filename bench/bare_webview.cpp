/* Baseline for the start-up, memory and panel benchmarks: a bare WebKitGTK window, transparent
 * (or opaque with --opaque) and placed where the bar goes, that loads page files from disk through
 * a custom scheme (index.html, or the page given with --page, which may carry a query) and reports
 * when the page has rendered its first frame. A page may ask for a window size by posting
 * [width, height] to the "resize" handler. It paints the way the program chooses to.
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/compat.h"

// Opens one undecorated window with a web view and answers its bare: requests from the folder kept
// in g_root. Main sets up the scheme, the injected script and the message handlers before it loads
// the page, because the page needs them from its first moment. From then on the GTK main loop
// drives everything: serve runs for each request, on_ready and on_resize for messages the page
// posts. Closing the window ends the loop and the process.
static const char* g_root;

static void serve(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path == NULL || strcmp(path, "/") == 0 || strcmp(path, "") == 0) path = "/index.html";
    // A path with two dots in a row anywhere in it gets the index page, so no request can climb
    // out of g_root.
    if (strstr(path, "..") != NULL) path = "/index.html";
    char* file = g_build_filename(g_root, path, NULL);
    gchar* contents = NULL;
    gsize length = 0;
    // A file that can't be read is answered with index.html, and the type below is then taken from
    // that name, not from the one asked for.
    if (!g_file_get_contents(file, &contents, &length, NULL)) {
        g_free(file);
        file = g_build_filename(g_root, "index.html", NULL);
        g_file_get_contents(file, &contents, &length, NULL);
    }
    const char* type = g_str_has_suffix(file, ".js")    ? "text/javascript"
                       : g_str_has_suffix(file, ".css") ? "text/css"
                       : g_str_has_suffix(file, ".png") ? "image/png"
                                                        : "text/html";
    // The stream takes over contents and frees it with g_free; the request keeps its own reference
    // to the stream, so ours can be dropped right after.
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, (gssize)length, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)length, type);
    g_object_unref(stream);
    g_free(file);
}

static void on_resize(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer window) {
    (void)m;
    // This value belongs to the message result and is not released here, while the two elements
    // read from it are new references that have to be.
    JSCValue* size = webkit_javascript_result_get_js_value(r);
    JSCValue* width = jsc_value_object_get_property_at_index(size, 0);
    JSCValue* height = jsc_value_object_get_property_at_index(size, 1);
    gtk_window_resize(GTK_WINDOW(window), jsc_value_to_int32(width), jsc_value_to_int32(height));
    g_object_unref(width);
    g_object_unref(height);
}

static void on_ready(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer window) {
    (void)m;
    (void)r;
    (void)window;
    fprintf(stderr, "[bare] ready\n");
}

int main(int argc, char** argv) {
    gboolean opaque = FALSE;
    const char* page = "index.html";
    // Each option taken is shifted out, so argv[1] is the next candidate and options may come in
    // either order: "--page a.html --opaque dist" leaves dist in argv[1].
    for (;;) {
        if (argc >= 2 && strcmp(argv[1], "--opaque") == 0) {
            opaque = TRUE;
            --argc;
            ++argv;
        } else if (argc >= 3 && strcmp(argv[1], "--page") == 0) {
            page = argv[2];
            argc -= 2;
            argv += 2;
        } else {
            break;
        }
    }
    if (argc < 2) {
        fprintf(stderr, "usage: zemlo-bare-webview [--opaque] [--page PAGE] DIST\n");
        return 2;
    }
    g_root = argv[1];
    namespace compat = zemlo::shell::gtk::compat;
    compat::prefer_cpu_painting_without_gpu();
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "bare");
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start, so the listener is in place before DOMContentLoaded fires, and
    // only in the top frame, so an inner frame can't report. The first animation callback runs
    // before a frame is painted; the one nested in it runs ahead of the next, when the first has
    // been through.
    webkit_user_content_manager_add_script(
        content,
        webkit_user_script_new("addEventListener('DOMContentLoaded',()=>requestAnimationFrame(()=>"
                               "requestAnimationFrame("
                               "()=>window.webkit.messageHandlers.ready.postMessage(1))));",
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL));
    // The name is what the page finds under window.webkit.messageHandlers and also the part after
    // "::" in the signals connected below.
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    webkit_user_content_manager_register_script_message_handler(content, "resize");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 466, 76);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), 12, 12);
    if (!opaque) {
        // The visual has to be chosen before the window is realized. It is NULL where the screen
        // has none with alpha, and the window then keeps its default one.
        GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
        if (rgba != NULL) gtk_widget_set_visual(window, rgba);
        gtk_widget_set_app_paintable(window, TRUE);
    }
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), window);
    g_signal_connect(content, "script-message-received::resize", G_CALLBACK(on_resize), window);
    WebKitSettings* settings = webkit_settings_new();
    compat::prefer_page_scrolling_without_gpu(settings);
    compat::prefer_flat_backdrops_without_gpu(content);
    // The context and the content manager can be given to a web view only as it is constructed, so
    // they are passed as properties here.
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                "user-content-manager", content, "settings", settings, NULL));
    g_object_unref(settings);
    if (!opaque) {
        // A web view paints an opaque background by default, which would hide the transparent
        // window behind it.
        const GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    /* Shown from the start: a hidden webview gets no animation frames, so it would never report. */
    gtk_widget_show_all(window);
    char* uri = g_strconcat("bare://localhost/", page, NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    gtk_main();
    return 0;
}
