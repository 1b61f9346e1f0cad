/*
 * Builds the webview that shows the page, and carries the page's invocations to the shell and the
 * answers back. Creation injects the bridge script first and hangs a PageState on the content
 * manager. Each message the page posts is read with the bridge key, turned into an InvokeCall and
 * routed through the host; the answer returns later as a script given to the eval hook. Navigation
 * takes a separate path that needs no state: a request goes on, becomes a download or is dropped.
 */
#include "shell/gtk/page_view.h"

#include <string_view>

#include "core/log.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/downloads.h"
#include "shell/page_ipc.h"

namespace zemlo::shell::gtk {
namespace {

constexpr std::string_view kPageOrigin = "zemlo://localhost/";

// Owned by the content manager as object data. It cannot be copied because GLib keeps the address
// of `view` as a weak pointer location.
struct PageState {
    PageState(PageHooks h, std::string l) : hooks(std::move(h)), label(std::move(l)) {}
    PageState(const PageState&) = delete;
    PageState& operator=(const PageState&) = delete;
    // The view may outlive its content manager (and this state) during its own disposal.
    ~PageState() {
        // GLib would otherwise write null into freed memory when the view goes later. A null
        // `view` was already cleared, so nothing is registered any more.
        if (view != nullptr)
            g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
    }

    PageHooks hooks;
    std::string label;
    WebKitWebView* view = nullptr;  // weak: cleared when the view goes
};

// WebKit asks the same question for subframes, without saying which frame navigates; the page
// embeds no frames of its own, so every frame is held to the page origin (plus the empty
// documents frames start with).
bool navigation_allowed(std::string_view uri) {
    return uri.starts_with(kPageOrigin) || uri == "about:blank" || uri == "about:srcdoc";
}

// Only the scheme and host: a refused address may carry tokens in its path or query.
std::string address_for_log(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return "an unreadable address";
    const char* host = g_uri_get_host(parsed);
    std::string text =
        std::string(g_uri_get_scheme(parsed)) + "://" + (host != nullptr ? host : "");
    g_uri_unref(parsed);
    return text;
}

// TRUE tells WebKit that the decision was made here; FALSE leaves it to the default handling,
// which lets the load go on.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Links and scripts that ask for a new window get none, and nothing is logged.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A null address fails this test and the next, and ends in the refusal as "nowhere".
    if (uri != nullptr && navigation_allowed(uri)) return FALSE;
    // the page's own download links (its object URLs) are saved, never navigated to
    if (uri != nullptr && is_page_download(uri)) {
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    logf("[shell] refused to navigate the page to {}",
         uri != nullptr ? address_for_log(uri) : "nowhere");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* state = static_cast<PageState*>(data);
    JSCValue* value = compat::script_message_value(result);
    // Without a string there is no message id to answer, so these cases end silently.
    if (state->view == nullptr || value == nullptr || !jsc_value_is_string(value)) return;
    char* raw = jsc_value_to_string(value);
    const std::string text = raw != nullptr ? raw : "";
    g_free(raw);

    const PageRouting& routing = *state->hooks.routing;
    // The key is the one built into the bridge script. A foreign message gets no answer, while an
    // invalid one still has an id, so its caller is told of the failure.
    page_ipc::Message message = page_ipc::read_message(text, routing.bridge_key);
    if (message.kind == page_ipc::MessageKind::Foreign) {
        log_line("[shell] ignored a page message that did not come from the bridge");
        return;
    }
    if (message.kind == page_ipc::MessageKind::Invalid) {
        state->hooks.eval(page_ipc::resolve_script(message.id, false, message.error));
        return;
    }
    // The state holds the application weakly; once it has gone there is nothing to route to and
    // the call stays unanswered.
    AppHandle app = state->hooks.app.lock();
    if (!app) return;

    const char* uri = webkit_web_view_get_uri(state->view);
    RequestOrigin origin;
    // The origin comes from the view's current address, not from the message. `url` is filled only
    // for a non-local page: "about:blank" gives local = false and that text, a null address gives
    // an empty one.
    origin.local = uri != nullptr && std::string_view(uri).starts_with(kPageOrigin);
    if (!origin.local) origin.url = uri != nullptr ? uri : "";

    InvokeCall call;
    call.command = std::move(message.command);
    call.payload = std::move(message.payload);
    call.app = std::move(app);
    call.window_label = state->label;
    // Captures copies of the eval hook and the id instead of `state`, so an answer may come after
    // the PageState has been deleted.
    call.resolver =
        Resolver([eval = state->hooks.eval, id = message.id](bool ok, const std::string& payload) {
            eval(page_ipc::resolve_script(id, ok, payload));
        });
    routing.host->route(std::move(call), origin, state->label);
}

}  // namespace

std::string page_url(const std::string& configured) {
    std::string_view file = configured;
    while (file.starts_with('/')) file.remove_prefix(1);
    return std::string(kPageOrigin) + std::string(file);
}

GtkWidget* create_page_view(WebKitWebContext* context, const PageViewOptions& options,
                            PageHooks hooks) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string source = bridge_script(hooks.routing->bridge_key);
    // Injection at document start puts the bridge in place before the page's own scripts run.
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    // After the bridge, in the top frame too (the opener's link handling).
    for (const auto& extra : hooks.routing->host->page_scripts()) {
        WebKitUserScript* s =
            webkit_user_script_new(extra.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, s);
        webkit_user_script_unref(s);
    }

    compat::prefer_flat_backdrops_without_gpu(content);

    // `hooks` is moved from here on, so the key and the extra scripts had to be read above.
    // Deletion follows the content manager's object data.
    auto* state = new PageState(std::move(hooks), options.label);
    g_object_set_data_full(G_OBJECT(content), "zemlo-page", state,
                           [](gpointer p) { delete static_cast<PageState*>(p); });
    const std::string signal = std::string("script-message-received::") + kMessageHandler;
    // Connected before the handler is registered, so that no message can arrive without a
    // receiver.
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), state);
    webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, options.devtools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.devtools);
    compat::prefer_page_scrolling_without_gpu(settings);

    // The context, the content manager and the automation flag can only be given at construction.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    // The view holds its own references now, which keeps the content manager, and with it the
    // PageState, alive.
    g_object_unref(content);
    g_object_unref(settings);
    state->view = view;
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&state->view));

    // Channels go from 0..255 to 0..1, so 51 becomes 0.2; the divisor is a double because integer
    // division would give 0 for everything below 255.
    const GdkRGBA background{options.background.r / 255.0, options.background.g / 255.0,
                             options.background.b / 255.0, options.background.a / 255.0};
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    return GTK_WIDGET(view);
}

void run_script(WebKitWebView* view, const std::string& script) {
    // The length is passed explicitly, so the script's end does not depend on a terminating null.
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zemlo::shell::gtk
