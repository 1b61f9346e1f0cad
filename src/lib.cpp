/*
 * Connects the page's commands, the window and the tray to the shell and runs the program. run
 * prepares the process, program_spec gathers plugins, callbacks and context, and the runner's
 * return value becomes the exit code. invoke_handler finds a command in a compile-time table and
 * either runs it at once or hands it to the worker pool; in both cases an exception rejects the
 * call. setup_app and on_second_instance are the callbacks that deal with the window and the tray.
 */
#include "lib.h"

#include <pthread.h>
#include <csignal>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "auth/session_validity.h"
#include "commands/auth.h"
#include "commands/cloud.h"
#include "commands/float_guard.h"
#include "commands/focus.h"
#include "commands/placeholders.h"
#include "commands/placement.h"
#include "commands/rest_policy.h"
#include "commands/tray.h"
#include "commands/tts.h"
#include "commands/voice.h"
#include "commands/window_commands.h"
#include "commands/window_env.h"
#include "config/app_context.h"
#include "core/dotenv.h"
#include "core/log.h"
#include "core/runtime.h"
#include "page/assets.h"
#include "shell/main_thread.h"

namespace zemlo {
namespace {

// Sync commands run inside invoke_handler, on its caller's thread, so a slow one holds that thread
// up. Async ones run on a pool worker.
enum class Exec { Sync, Async };

// `exec` tells which pointer is set: `sync` for Sync, `body` for Async. The other is null, so
// build entries with the two helpers below.
struct CommandEntry {
    std::string_view name;
    Exec exec;
    void (*sync)(shell::InvokeCall&);
    commands::AsyncBody body;
};

constexpr CommandEntry sync(std::string_view name, void (*handler)(shell::InvokeCall&)) {
    return {name, Exec::Sync, handler, nullptr};
}

constexpr CommandEntry async(std::string_view name, commands::AsyncBody body) {
    return {name, Exec::Async, nullptr, body};
}

// Every command the page can call, ordered by name length so a lookup is one length test and a
// few comparisons of equal-length names.
constexpr CommandEntry kCommands[] = {
    async("get_news", &commands::get_news),
    async("get_memos", &commands::get_memos),
    async("memo_list", &commands::memo_list),
    async("speak_url", &commands::speak_url),
    async("auth_logout", &commands::auth_logout),
    async("create_memo", &commands::create_memo),
    async("delete_memo", &commands::delete_memo),
    async("update_memo", &commands::update_memo),
    sync("window_rest", &commands::window_rest),
    async("preload_url", &commands::preload_url),
    async("preload_tts", &commands::preload_tts),
    sync("window_float", &commands::window_float),
    async("chat_with_ai", &commands::chat_with_ai),
    async("explain_news", &commands::explain_news),
    async("manage_goals", &commands::manage_goals),
    async("speak_cached", &commands::speak_cached),
    async("settings_ping", &commands::settings_ping),
    async("get_bookmarks", &commands::get_bookmarks),
    async("check_website", &commands::check_website),
    async("stop_speaking", &commands::stop_speaking),
    async("manage_reviews", &commands::manage_reviews),
    async("proxy_get_usage", &commands::proxy_get_usage),
    async("get_news_detail", &commands::get_news_detail),
    async("window_set_mode", &commands::window_set_mode),
    async("toggle_bookmark", &commands::toggle_bookmark),
    async("log_user_action", &commands::log_user_action),
    async("search_websites", &commands::search_websites),
    async("auth_get_session", &commands::auth_get_session),
    async("stop_voice_input", &commands::stop_voice_input),
    async("get_user_profile", &commands::get_user_profile),
    async("user_website_api", &commands::user_website_api),
    sync("start_voice_input", &commands::start_voice_input),
    async("content_list_news", &commands::content_list_news),
    async("manage_countdowns", &commands::manage_countdowns),
    async("translate_article", &commands::translate_article),
    sync("window_ready_show", &commands::window_ready_show),
    async("ai_search_external", &commands::ai_search_external),
    async("ai_search_internal", &commands::ai_search_internal),
    async("coach_review_value", &commands::coach_review_value),
    sync("window_steal_focus", &commands::window_steal_focus),
    async("recommend_resources", &commands::recommend_resources),
    async("update_user_profile", &commands::update_user_profile),
    sync("window_is_foreground", &commands::window_is_foreground),
    async("auth_send_email_code", &commands::auth_send_email_code),
    async("coach_challenge_goal", &commands::coach_challenge_goal),
    async("list_website_recents", &commands::list_website_recents),
    async("content_list_websites", &commands::content_list_websites),
    async("auth_get_current_user", &commands::auth_get_current_user),
    async("get_newspaper_edition", &commands::get_newspaper_edition),
    async("upsert_website_recent", &commands::upsert_website_recent),
    async("auth_verify_email_code", &commands::auth_verify_email_code),
    sync("list_installed_browsers", &commands::list_installed_browsers),
    async("list_website_categories", &commands::list_website_categories),
    sync("window_clear_float_guard", &commands::window_clear_float_guard),
};

// The lengths of the shortest and longest names, "get_news" and "window_clear_float_guard".
// find_command turns away other lengths before it indexes kBucket.
constexpr std::size_t kMinName = 8;
constexpr std::size_t kMaxName = 24;

// Evaluated at compile time: a command in the wrong place, or with a name outside the limits,
// stops the build instead of being missed by lookups.
constexpr bool sorted_by_length() {
    for (std::size_t i = 1; i < std::size(kCommands); ++i)
        if (kCommands[i - 1].name.size() > kCommands[i].name.size()) return false;
    for (const auto& c : kCommands)
        if (c.name.size() < kMinName || c.name.size() > kMaxName) return false;
    return true;
}
static_assert(sorted_by_length(), "command table must be ordered by name length");

// kBucket[n] .. kBucket[n + 1] is the range of names of length n.
constexpr auto kBucket = [] {
    // Two more slots than kMaxName, because looking up a 24-letter name also reads kBucket[25].
    // The entries are table indexes held in 8 bits, so the table must not grow past 255 commands.
    std::array<std::uint8_t, kMaxName + 2> b{};
    std::size_t i = 0;
    for (std::size_t len = 0; len <= kMaxName + 1; ++len) {
        while (i < std::size(kCommands) && kCommands[i].name.size() < len) ++i;
        // b[len] is the index of the first name at least len long. Here b[8] = 0, b[9] = 1 and
        // b[10] = b[11] = 4, so "get_memos" is compared with entries 1 to 3 and a 10-letter name
        // with none.
        b[len] = static_cast<std::uint8_t>(i);
    }
    return b;
}();

const CommandEntry* find_command(std::string_view name) {
    const std::size_t len = name.size();
    if (len < kMinName || len > kMaxName) return nullptr;
    for (std::size_t i = kBucket[len]; i < kBucket[len + 1]; ++i)
        if (std::memcmp(kCommands[i].name.data(), name.data(), len) == 0) return &kCommands[i];
    return nullptr;
}

// The text a call is rejected with when its command throws.
std::string thrown_text() {
    try {
        // Rethrows the exception being handled to learn its type. Call this only from inside a
        // catch block; with no exception in flight, `throw;` ends the program.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Runs `work` for the call of `resolver`; whatever it throws rejects that call (unless it was
// answered already) and goes no further, so no fault of one command ends the program.
template <class Work>
void guarded(const shell::Resolver& resolver, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        // Building the text or rejecting may throw as well, and an exception leaving this noexcept
        // function would end the program.
        try {
            resolver.reject(thrown_text());
        } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to tell the call
        }
    }
}

}  // namespace

bool invoke_handler(shell::InvokeCall& call) {
    const CommandEntry* entry = find_command(call.command);
    // The call is left untouched for the caller when the command is unknown.
    if (entry == nullptr) return false;
    // Copied out first, because `call` is moved from below while a failure must still be able to
    // reject it.
    const shell::Resolver resolver = call.resolver;
    if (entry->exec == Exec::Sync) {
        guarded(resolver, [&] {
            shell::InvokeCall owned = std::move(call);
            entry->sync(owned);
        });
        return true;
    }
    guarded(resolver, [&] {
        // The task owns the call, since invoke_handler returns before the worker is done. This
        // outer guard covers only the hand-over to the pool.
        auto spawned = runtime::spawn([owned = std::move(call), body = entry->body]() mutable {
            // Guarded again on the worker: the pool would merely log an exception, and the page's
            // call would stay without an answer.
            guarded(owned.resolver, [&] { commands::answer(owned, body(owned)); });
        });
        // A refused task has been dropped by the pool, so the call is answered here.
        if (!spawned) resolver.reject(spawned.error());
    });
    return true;
}

bool is_command(std::string_view name) {
    return find_command(name) != nullptr;
}

namespace {

void park_bar(const shell::AppHandle& app) {
    auto main = app->get_window("main");
    if (!main) {
        log_line("[window] main 窗口不存在，跳过定位");
        return;
    }
    const auto visible_r = main->is_visible();
    // A failed query counts as not visible; the window is then moved off screen without a hide.
    const bool visible = visible_r.ok() && visible_r.value();
    logf("[window] create 后 is_visible={}（app_context.cpp visible 应为 false）", visible);
    if (visible) {
        log_line("[window] 警告：创建时已可见，立即 hide");
        (void)main->hide();
    }
    if (auto r = main->set_position({-10000.0, -10000.0}); !r)
        logf("[window] 屏外定位失败: {}", r.error());
    commands::log_window_state(*main, "create(屏外隐藏)");
    // The watchdog's closure holds its own copy of the app handle, so it does not depend on this
    // call's reference.
    commands::window_env().spawn_thread([app] { commands::ready_show_watchdog(app); });
}

// Only two failures are reported: hiding the taskbar entry, which also keeps the tray from being
// installed, and installing the tray itself. Results of the menu calls are dropped, and without a
// main window the app menu and the tray are still handled.
Result<void> tray_block(const shell::AppHandle& app) {
    if (auto main = app->get_window("main")) {
        if (auto r = main->set_skip_taskbar(true); !r)
            return make_error(fmt::format("隐藏任务栏图标失败: {}", r.error()));
        (void)main->remove_menu();
        (void)main->hide_menu();
    }
    (void)app->remove_app_menu();
    (void)app->hide_app_menu();
    return commands::install_tray(app);
}

// `zemlo --quit`: the launch asks the running copy to quit and never starts the bar itself.
bool asks_to_quit(const std::vector<std::string>& argv) {
    // The first element is skipped as the program's own name. The size test must come first: with
    // an empty vector, begin() + 1 would be out of range.
    return argv.size() > 1 && std::find(argv.begin() + 1, argv.end(), "--quit") != argv.end();
}

}  // namespace

// The bar is parked before the window's events are connected and the tray is installed. None of
// these steps stops the start: a missing window is skipped, and a tray error is only logged.
void setup_app(const shell::AppHandle& app) {
    park_bar(app);
    if (auto main = app->get_window("main")) {
        // Held by the window, so it holds neither the window nor the application.
        (void)main->on_event(
            [weak_app = std::weak_ptr<shell::App>(app),
             weak = std::weak_ptr<shell::Window>(main)](const shell::WindowEvent& e) {
                auto a = weak_app.lock();
                auto w = weak.lock();
                // An event that arrives when the application or the window is already gone is
                // ignored.
                if (a && w) commands::on_window_event(a, w, e);
            });
    }
    if (auto r = tray_block(app); !r) logf("[tray] {}", r.error());
    // Page uids are checked against the stored session from here on (read only, no refresh).
    auth::install_signed_in_uid_source();
    auth::start_startup_session_check();
}

// Acts on the arguments of another launch: --quit ends this copy, and otherwise the bar is brought
// forward. `args` must begin with the program name, as asks_to_quit skips the first element.
void on_second_instance(const shell::AppHandle& app, const std::vector<std::string>& args,
                        const std::string&) {
    if (asks_to_quit(args)) {
        log_line("[single-instance] 收到 --quit，退出");
        commands::quit_app(app);
        return;
    }
    log_line("[single-instance] 已有实例，聚焦长条");
    // Results are dropped on purpose of a best effort: whatever fails here, the steal_focus
    // request below is still made.
    if (auto main = app->get_window("main")) {
        (void)main->show();
        (void)main->unminimize();
        (void)main->set_focus();
    }
    (void)shell::run_on_main_and_wait<commands::FocusReport>(
        app, [](const shell::AppHandle& a) { return commands::steal_focus(a); });
}

std::vector<shell::PluginSpec> plugin_specs() {
    using shell::PluginKind;
    std::vector<shell::PluginSpec> specs;
    // The only entry with a callback; the others pass a null pointer.
    specs.push_back({PluginKind::SingleInstance, &on_second_instance, false, {}, {}});
    specs.push_back({PluginKind::Opener, nullptr, true, {}, {}});
    specs.push_back({PluginKind::Clipboard, nullptr, false, {}, {}});
    specs.push_back({PluginKind::Updater, nullptr, false, {}, {}});
    specs.push_back({PluginKind::Process, nullptr, false, {}, {}});
    specs.push_back({PluginKind::GlobalShortcut, nullptr, false, {}, {}});
    specs.push_back({PluginKind::Autostart, nullptr, false, "Zemlo", {}});
    return specs;
}

// Does not return. build_context_on_large_stack relies on that, as it goes on to use the thread
// and its result without testing again. Unlike runtime::end_process, abort ends the process with a
// signal, not with an exit code.
void fatal(const std::string& text) {
    log_line(text);
    std::abort();
}

namespace {

// Carries the result out of the builder thread. It starts empty because a Result cannot exist
// without a value or an error; still empty after the join means that nothing was stored.
struct ConfigJob {
    std::optional<Result<shell::AppContext>> result;
};

void* build_context_thread(void* arg) {
    auto* job = static_cast<ConfigJob*>(arg);
    job->result.emplace(config::build_app_context(embedded_assets()));
    return nullptr;
}

shell::AppContext build_context_on_large_stack() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 8 * 1024 * 1024 = 8388608 bytes, set explicitly so that the stack does not depend on the
    // system's default for new threads.
    pthread_attr_setstacksize(&attr, std::size_t{8} * 1024 * 1024);
    // Lives on this stack while the other thread writes to it, so the join below must come before
    // both reading it and returning.
    ConfigJob job;
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &build_context_thread, &job);
    pthread_attr_destroy(&attr);
    // pthread_create returns the error number and does not set errno, hence strerror(rc).
    if (rc != 0)
        fatal(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(rc)));
    // Linux allows 15 characters for a thread name, and this one uses them all; a longer name
    // would be refused.
    pthread_setname_np(thread, "gen-app-context");
    pthread_join(thread, nullptr);
    if (!job.result || !job.result->ok())
        fatal(fmt::format("failed to build the application context: {}",
                          job.result ? job.result->error() : std::string("no result")));
    return job.result->take();
}

}  // namespace

shell::ShellSpec program_spec(std::vector<std::string> argv) {
    shell::ShellSpec spec;
    spec.plugins = plugin_specs();
    spec.invoke_handler = &invoke_handler;
    spec.setup = &setup_app;
    // Must come before argv is moved on the next line; afterwards --quit would no longer be found.
    spec.launch = asks_to_quit(argv) ? shell::Launch::HandOverOnly : shell::Launch::Run;
    spec.argv = std::move(argv);
    spec.context = build_context_on_large_stack();
    return spec;
}

// The order matters: SIGPIPE is ignored and the startup env files are loaded before program_spec
// builds the context. end_process does not return, so no destructor of this frame runs after the
// runner is done.
void run(shell::ShellRunner runner, std::vector<std::string> argv) {
    // A peer that hangs up mid-request must fail that request, not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    dotenv::load_startup_env_files(dotenv::default_startup_paths());
    runtime::end_process(runner(program_spec(std::move(argv))));
}

}  // namespace zemlo
