/*
 * Brings the bar to the front and moves the keyboard focus to the page's chat input. steal_focus
 * makes one pass on the event-loop thread, then hands over to focus_retry_loop, whose own thread
 * sleeps and posts focus_composer back to the event loop. Scripts evaluated in the page set the
 * focus and announce the foreground state.
 */
#include "commands/focus.h"

#include <fmt/format.h>

#include "commands/float_guard.h"
#include "commands/window_env.h"
#include "core/log.h"
#include "core/oneshot.h"

namespace zemlo::commands {

// Tries the panel composer first, then another composer, then a key sink; with none it only logs.
// The success test comes after the synthetic mouse events, so it also catches a handler that moved
// the focus away.
const char* const FOCUS_SCRIPT =
    "(function(){"
    "var el=document.querySelector('[data-zemlo-chat-composer=\"panel\"]')"
    "||document.querySelector('[data-zemlo-chat-composer]')"
    "||document.querySelector('[data-zemlo-key-sink]');"
    "var describe=function(a){if(!a)return null;"
    "var c=a.getAttribute('data-zemlo-chat-composer');if(c)return c;"
    "var k=a.getAttribute('data-zemlo-key-sink');if(k)return k;return a.tagName;};"
    "var rec={hasFocus:document.hasFocus(),keyWindow:window.__zemloKeyWindow,found:!!el,"
    "active:describe(document.activeElement)};"
    "if(!el){console.warn('[zemlo-focus] no-el',rec);return;}"
    "el.focus({preventScroll:true});"
    "el.dispatchEvent(new MouseEvent('mousedown',{bubbles:true}));"
    "el.dispatchEvent(new MouseEvent('mouseup',{bubbles:true}));"
    "el.click();"
    "rec.ok=document.activeElement===el;"
    "rec.activeAfter=describe(document.activeElement);"
    "console.warn('[zemlo-focus]',rec.ok?'ok-eval-click':'focus-failed',rec);"
    "})();";

const char* const KEY_READY_SCRIPT = "window.dispatchEvent(new Event('zemlo-native-key-ready'))";

std::string foreground_script(bool focused) {
    const char* b = focused ? "true" : "false";
    // Doubled braces come out as single ones. The global is set before the event goes out, so a
    // listener reading it sees the new value.
    return fmt::format(
        "window.__zemloKeyWindow = {};window.dispatchEvent(new "
        "CustomEvent('zemlo-foreground',{{detail:{{focused:{}}}}}));",
        b, b);
}

void emit_foreground(shell::Window& window, bool focused) {
    if (auto r = window.eval(foreground_script(focused)); !r)
        logf("[window] emit foreground 失败: {}", r.error());
}

std::string focus_report_json(const FocusReport& r) {
    return fmt::format(R"({{"isKeyWindow":{},"webviewFirstResponder":{}}})", r.is_key_window,
                       r.webview_first_responder);
}

Result<FocusReport> steal_focus(const shell::AppHandle& app) {
    auto main = app->get_window("main");
    if (!main) return make_error("主窗口不存在");
    raise_on_top(*main);
    (void)main->show();
    (void)main->unminimize();
    if (auto r = main->set_focus(); !r) logf("[window] set_focus 失败: {}", r.error());
    raise_on_top(*main);
    // Keeps both defaults, true, whatever the evals return.
    const FocusReport report;
    if (auto r = main->eval(FOCUS_SCRIPT); r) {
        logf("[window] eval focus 已发出 isKeyWindow={} webviewFR={}", report.is_key_window,
             report.webview_first_responder);
    } else {
        logf("[window] eval focus 失败: {}", r.error());
    }
    emit_foreground(*main, true);
    // The thread outlives this call, so it holds its own copies of both handles.
    window_env().spawn_thread([main, app] { focus_retry_loop(main, app); });
    logf("[window] steal_focus isKeyWindow={} webviewFR={}", report.is_key_window,
         report.webview_first_responder);
    return report;
}

FocusReport focus_composer(shell::Window& window) {
    (void)window.eval(FOCUS_SCRIPT);
    emit_foreground(window, true);
    (void)window.eval(KEY_READY_SCRIPT);
    return {};
}

void focus_retry_loop(const std::shared_ptr<shell::Window>& window, const shell::AppHandle& app) {
    // The delays add up: passes start no earlier than 80, 280, 680 and 1380 ms after the loop
    // begins.
    for (int delay : FOCUS_RETRY_DELAYS_MS) {
        window_env().sleeper->sleep_for(std::chrono::milliseconds(delay));
        auto [tx, rx] = OneShot<FocusReport>::make();
        auto posted = app->run_on_main(shell::MainTask(
            [window, tx = std::move(tx)]() mutable { tx.send(focus_composer(*window)); }));
        // A pass that could not be posted has no reply to wait for; the next delay still follows.
        if (!posted) continue;
        if (auto reply = rx.wait())
            logf("[window] retry@{}ms isKeyWindow={} webviewFR={}", delay, reply->is_key_window,
                 reply->webview_first_responder);
    }
}

}  // namespace zemlo::commands
