/*
 * Sets up the WebKit context that the page runs in and answers its zemlo: requests from the
 * embedded files. The data and cache folders come first, then the context, its scheme handler and
 * the download watch. With automation on, a starting session is given the program's name and
 * version, and its request for a page is passed to the provider. The file store and the automation
 * state belong to the context through destroy functions, so the handlers can use them as plain
 * pointers.
 */
#include "shell/gtk/web_context.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "core/env.h"
#include "core/log.h"
#include "page/page_protocol.h"
#include "shell/gtk/downloads.h"

namespace zemlo::shell::gtk {
namespace {

constexpr const char* kScheme = "zemlo";
constexpr std::string_view kPageHost = "localhost";

std::string home_dir() {
    // An unset or relative HOME falls through to GLib's own lookup.
    if (auto home = env::trimmed("HOME"); home && home->starts_with('/')) return *home;
    return g_get_home_dir();
}

// XDG base folders must be absolute; a relative value is ignored, as the XDG base-directory rules
// for those variables ask.
std::string xdg_dir(const char* variable, const char* fallback_below_home) {
    // With HOME=/home/u, XDG_CACHE_HOME=/var/c gives "/var/c", while the relative value "c" gives
    // "/home/u/.cache".
    if (auto dir = env::trimmed(variable); dir && dir->starts_with('/')) return *dir;
    return home_dir() + "/" + fallback_below_home;
}

void fail_request(WebKitURISchemeRequest* request, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
    webkit_uri_scheme_request_finish_error(request, error);
    // The request does not take over the error, so it is freed here.
    g_error_free(error);
}

bool from_page_host(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return false;
    const char* host = g_uri_get_host(parsed);
    const bool ours = host != nullptr && kPageHost == host;
    g_uri_unref(parsed);
    return ours;
}

// Runs for each request on the scheme. The host is checked first, so PageFiles only sees paths of
// the page's own address.
void serve_page(WebKitURISchemeRequest* request, gpointer data) {
    auto* files = static_cast<PageFiles*>(data);
    if (!from_page_host(webkit_uri_scheme_request_get_uri(request))) {
        fail_request(request, "not a page address");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    PageResponse page = files->serve(path != nullptr ? path : "/");
    // Read now, because the body pointer is moved away in the next step.
    const auto size = static_cast<gint64>(page.body->size());
    // The bytes stay with the kept file; the response only holds a reference to them.
    auto* body = new std::shared_ptr<const std::string>(std::move(page.body));
    // The heap-held shared_ptr is the free function's argument: the string stays alive, uncopied,
    // until the last reference to these bytes goes, which may be long after this call.
    GBytes* bytes = g_bytes_new_with_free_func(
        (*body)->data(), (*body)->size(),
        [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(page.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, page.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                page.content_security_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Drops only the local references; the request keeps the response, which keeps the stream and
    // its bytes for as long as WebKit reads them.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Copies of what the automation handlers need, since the options passed to create_web_context may
// be gone when a session starts.
struct AutomationState {
    AutomationViewProvider provider;
    std::string app_name;
    std::string app_version;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* state = static_cast<AutomationState*>(data);
    // An empty provider and one that has no view yet both give null, so the session gets no page
    // and the log says why.
    WebKitWebView* view = state->provider ? state->provider() : nullptr;
    if (view == nullptr) log_line("[shell] automation asked for a page before the window existed");
    return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* state = static_cast<AutomationState*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, state->app_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // One number is enough: "1.4" gives 1.4.0 and "2.3.1-rc" gives 2.3.1. Text such as "dev"
    // matches nothing and leaves the version unset.
    if (std::sscanf(state->app_version.c_str(), "%u.%u.%u", &major, &minor, &micro) >= 1)
        webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session receives the context's state without owning it.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), state);
    log_line("[shell] automation session started");
}

Result<void> make_private_dir(const std::string& dir) {
    // Folders that already exist count as success; 0700 applies to those created here, missing
    // parents included.
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
        return make_error(fmt::format("cannot create {}: {}", dir, g_strerror(errno)));
    return ok();
}

}  // namespace

// For the identifier "app" and no XDG_DATA_HOME this is "~/.local/share/app/webview", with the
// home folder written out.
std::string webview_data_dir(const std::string& identifier) {
    return xdg_dir("XDG_DATA_HOME", ".local/share") + "/" + identifier + "/webview";
}

std::string webview_cache_dir(const std::string& identifier) {
    return xdg_dir("XDG_CACHE_HOME", ".cache") + "/" + identifier + "/webview";
}

Result<WebKitWebContext*> create_web_context(const WebContextOptions& options,
                                             AutomationViewProvider provider) {
    if (options.assets == nullptr) return make_error("no page files");
    const std::string data_dir = webview_data_dir(options.identifier);
    const std::string cache_dir = webview_cache_dir(options.identifier);
    // Both folders are made before any WebKit object exists, so an early return has nothing to
    // release.
    ZTRY(make_private_dir(data_dir));
    ZTRY(make_private_dir(cache_dir));

    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    // The context holds its own reference to the data manager.
    g_object_unref(data);

    // The handler gets its own PageFiles, deleted by the function passed last when the
    // registration goes.
    webkit_web_context_register_uri_scheme(context, kScheme, &serve_page,
                                           new PageFiles(*options.assets),
                                           [](gpointer p) { delete static_cast<PageFiles*>(p); });
    // The page is Chinese: date and time fields the engine draws follow Chinese conventions.
    const gchar* const languages[] = {"zh-CN", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    watch_page_downloads(context, NoticeSender{options.app_name, options.identifier});

    if (options.automation) {
        // Created only for automation; otherwise the provider is dropped unused. Tied to the
        // context, it stays valid for each session that starts on it.
        auto* state =
            new AutomationState{std::move(provider), options.app_name, options.app_version};
        g_object_set_data_full(G_OBJECT(context), "zemlo-automation", state,
                               [](gpointer p) { delete static_cast<AutomationState*>(p); });
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), state);
    }
    // The caller receives the reference created above.
    return context;
}

}  // namespace zemlo::shell::gtk
