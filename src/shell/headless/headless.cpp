/*
 * Plays the part of a desktop shell in memory. Window setters log an operation, look up a planned
 * failure and then change a WindowState; window getters look up the failure and read that state
 * without logging. The app keeps the log, the failures and a task queue that other threads fill
 * and the loop thread drains in run_until. The app and its windows have separate mutexes, and
 * queued tasks, event handlers and the emit listener run with these released, so they can call
 * back in.
 */
#include "shell/headless/headless.h"

#include <cstdlib>

#include <fmt/format.h>

#include "core/runtime.h"

namespace zemlo::shell::headless {

// The failure stays set, however often it is hit, until clear; a second call for the same name
// replaces the text.
void FaultTable::fail(const std::string& op, std::string error) {
    std::lock_guard lk(mu_);
    faults_[op] = std::move(error);
}

void FaultTable::clear(const std::string& op) {
    std::lock_guard lk(mu_);
    faults_.erase(op);
}

// Gives a copy of the text, so the caller can use it after the lock is gone.
std::optional<std::string> FaultTable::check(const std::string& op) const {
    std::lock_guard lk(mu_);
    auto it = faults_.find(op);
    if (it == faults_.end()) return std::nullopt;
    return it->second;
}

// ---- window -------------------------------------------------------------------

HeadlessWindow::HeadlessWindow(HeadlessApp* app, std::string label)
    : app_(app), label_(std::move(label)) {}

// The log entry comes before the failure check, so a failed operation is logged too but leaves the
// state alone. `op` is the bare name failures are set under, `record` the text with arguments: a
// resize of `main` to 800 by 600 logs "main.set_size(800,600)" and looks up "set_size". record()
// has released the app's mutex before the window's is taken, so the two are not nested.
Result<void> HeadlessWindow::act(const char* op, const std::string& record,
                                 const std::function<void(WindowState&)>& change) {
    app_->record(label_ + "." + record);
    if (auto e = app_->faults().check(op)) return make_error(*e);
    std::lock_guard lk(mu_);
    change(state_);
    return ok();
}

template <class T>
Result<T> HeadlessWindow::query(const char* op, const std::function<T(const WindowState&)>& read) {
    // Reads leave no log entry, so operations() shows requests for change and not questions.
    if (auto e = app_->faults().check(op)) return make_error(*e);
    std::lock_guard lk(mu_);
    return read(state_);
}

Result<void> HeadlessWindow::show() {
    return act("show", "show", [](WindowState& s) { s.visible = true; });
}
Result<void> HeadlessWindow::hide() {
    // A hidden window cannot hold the focus, so both flags fall together.
    return act("hide", "hide", [](WindowState& s) {
        s.visible = false;
        s.focused = false;
    });
}
Result<void> HeadlessWindow::unminimize() {
    return act("unminimize", "unminimize", [](WindowState& s) { s.minimized = false; });
}
Result<void> HeadlessWindow::set_focus() {
    // Focusing a hidden window succeeds but leaves it unfocused; show must come first.
    return act("set_focus", "set_focus", [](WindowState& s) { s.focused = s.visible; });
}
Result<void> HeadlessWindow::set_position(LogicalPosition p) {
    return act("set_position", fmt::format("set_position({},{})", p.x, p.y),
               [p](WindowState& s) { s.position = p; });
}
Result<void> HeadlessWindow::set_size(LogicalSize z) {
    return act("set_size", fmt::format("set_size({},{})", z.width, z.height),
               [z](WindowState& s) { s.size = z; });
}
Result<void> HeadlessWindow::set_min_size(std::optional<LogicalSize> z) {
    return act("set_min_size",
               z ? fmt::format("set_min_size({},{})", z->width, z->height) : "set_min_size(none)",
               [z](WindowState& s) { s.min_size = z; });
}
Result<void> HeadlessWindow::set_max_size(std::optional<LogicalSize> z) {
    return act("set_max_size",
               z ? fmt::format("set_max_size({},{})", z->width, z->height) : "set_max_size(none)",
               [z](WindowState& s) { s.max_size = z; });
}
Result<void> HeadlessWindow::set_shown_area(std::optional<LogicalSize> z) {
    return act(
        "set_shown_area",
        z ? fmt::format("set_shown_area({},{})", z->width, z->height) : "set_shown_area(none)",
        [z](WindowState& s) { s.shown_area = z; });
}
Result<void> HeadlessWindow::set_resizable(bool r) {
    return act("set_resizable", fmt::format("set_resizable({})", r),
               [r](WindowState& s) { s.resizable = r; });
}
Result<void> HeadlessWindow::set_always_on_top(bool t) {
    return act("set_always_on_top", fmt::format("set_always_on_top({})", t),
               [t](WindowState& s) { s.always_on_top = t; });
}
Result<void> HeadlessWindow::set_skip_taskbar(bool k) {
    return act("set_skip_taskbar", fmt::format("set_skip_taskbar({})", k),
               [k](WindowState& s) { s.skip_taskbar = k; });
}
Result<void> HeadlessWindow::start_dragging() {
    // Changes no state: the log entry and the possible failure are the whole effect, as for the
    // resize drag and the menu calls below.
    return act("start_dragging", "start_dragging", [](WindowState&) {});
}
Result<void> HeadlessWindow::start_resize_dragging(ResizeDirection d) {
    return act("start_resize_dragging",
               fmt::format("start_resize_dragging({})", static_cast<int>(d)), [](WindowState&) {});
}
Result<void> HeadlessWindow::remove_menu() {
    return act("remove_menu", "remove_menu", [](WindowState&) {});
}
Result<void> HeadlessWindow::hide_menu() {
    return act("hide_menu", "hide_menu", [](WindowState&) {});
}

Result<bool> HeadlessWindow::is_visible() {
    return query<bool>("is_visible", [](const WindowState& s) { return s.visible; });
}
Result<bool> HeadlessWindow::is_focused() {
    return query<bool>("is_focused", [](const WindowState& s) { return s.focused; });
}
Result<bool> HeadlessWindow::is_minimized() {
    return query<bool>("is_minimized", [](const WindowState& s) { return s.minimized; });
}
Result<std::optional<Monitor>> HeadlessWindow::current_monitor() {
    return query<std::optional<Monitor>>("current_monitor",
                                         [](const WindowState& s) { return s.monitor; });
}
Result<double> HeadlessWindow::scale_factor() {
    return query<double>("scale_factor", [](const WindowState& s) { return s.scale_factor; });
}
Result<PhysicalPosition> HeadlessWindow::outer_position() {
    // Logical units times the scale, with the fraction cut off towards zero by the cast.
    return query<PhysicalPosition>("outer_position", [](const WindowState& s) {
        return PhysicalPosition{static_cast<std::int32_t>(s.position.x * s.scale_factor),
                                static_cast<std::int32_t>(s.position.y * s.scale_factor)};
    });
}
Result<PhysicalSize> HeadlessWindow::outer_size() {
    // With the default 466 by 76 and a scale of 1.25, the products 582.5 and 95 give 582 by 95.
    return query<PhysicalSize>("outer_size", [](const WindowState& s) {
        return PhysicalSize{static_cast<std::uint32_t>(s.size.width * s.scale_factor),
                            static_cast<std::uint32_t>(s.size.height * s.scale_factor)};
    });
}
Result<PhysicalPosition> HeadlessWindow::inner_position() {
    // The window has no frame, so inner equals outer. The call passes two checks: a failure set
    // for "outer_position" fails this one as well.
    if (auto e = app_->faults().check("inner_position")) return make_error(*e);
    return outer_position();
}
Result<PhysicalSize> HeadlessWindow::inner_size() {
    if (auto e = app_->faults().check("inner_size")) return make_error(*e);
    return outer_size();
}
// Fails as the handle query ("native_handle") or as the request itself ("restack_not_topmost").
Result<void, RestackError> HeadlessWindow::restack_not_topmost() {
    app_->record(label_ + ".restack_not_topmost");
    // The handle is looked up first, so with both failures set the answer is NoHandle.
    if (auto e = app_->faults().check("native_handle"))
        return RestackError{RestackFailure::NoHandle, *e};
    if (auto e = app_->faults().check("restack_not_topmost"))
        return RestackError{RestackFailure::Refused, *e};
    return {};
}

Result<void> HeadlessWindow::eval(std::string script) {
    app_->record(label_ + ".eval");
    if (auto e = app_->faults().check("eval")) return make_error(*e);
    std::lock_guard lk(mu_);
    // The script is kept as text and not run; scripts() gives them in the order they came.
    scripts_.push_back(std::move(script));
    return ok();
}

Result<void> HeadlessWindow::on_event(WindowEventHandler handler) {
    app_->record(label_ + ".on_event");
    if (auto e = app_->faults().check("on_event")) return make_error(*e);
    std::lock_guard lk(mu_);
    handlers_.push_back(std::move(handler));
    return ok();
}

WindowState HeadlessWindow::state() const {
    std::lock_guard lk(mu_);
    return state_;
}

// Replaces the whole state without a log entry or a failure check, so a test can set the scene
// unseen.
void HeadlessWindow::set_state(const WindowState& s) {
    std::lock_guard lk(mu_);
    state_ = s;
}

std::vector<std::string> HeadlessWindow::scripts() const {
    std::lock_guard lk(mu_);
    return scripts_;
}

// Focus events update the state before the handlers run, so a handler that asks is_focused gets
// the new value. The handlers are called from a copy outside the lock, because one that calls back
// into this window would otherwise block on its mutex; one registered during delivery first hears
// the next event.
void HeadlessWindow::fire(const WindowEvent& e) {
    std::vector<WindowEventHandler> hs;
    {
        std::lock_guard lk(mu_);
        if (e.kind == WindowEventKind::Focused) state_.focused = e.focused;
        hs = handlers_;
    }
    for (auto& h : hs) h(e);
}

// ---- application --------------------------------------------------------------

std::shared_ptr<HeadlessApp> HeadlessApp::create(bool with_main_window) {
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<HeadlessApp> app(new HeadlessApp());
    // run_on_main and on_main_thread compare against this id, so the app must be created on the
    // thread that will run the loop.
    app->main_thread_ = std::this_thread::get_id();
    if (with_main_window)
        app->windows_["main"] = std::make_shared<HeadlessWindow>(app.get(), "main");
    return app;
}

std::shared_ptr<Window> HeadlessApp::get_window(std::string_view label) {
    std::lock_guard lk(mu_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return nullptr;
    return it->second;
}

std::shared_ptr<HeadlessWindow> HeadlessApp::main_window() {
    std::lock_guard lk(mu_);
    auto it = windows_.find("main");
    return it == windows_.end() ? nullptr : it->second;
}

// Drops only the map's reference: a caller that still holds the window can go on using it while
// get_window answers null.
void HeadlessApp::remove_window(const std::string& label) {
    std::lock_guard lk(mu_);
    windows_.erase(label);
}

// On the loop's own thread the task runs at once, ahead of those queued and regardless of end_loop
// or set_drop_tasks. From another thread, ok means accepted, not finished.
Result<void> HeadlessApp::run_on_main(MainTask task) {
    if (auto e = faults_.check("run_on_main")) return make_error(*e);
    if (on_main_thread()) {
        task();
        return ok();
    }
    {
        std::lock_guard lk(mu_);
        if (loop_gone_) return make_error("event loop closed");
        if (drop_tasks_) return ok();  // `task` is destroyed unrun here
        queue_.push_back(std::move(task));
    }
    cv_.notify_all();
    return ok();
}

bool HeadlessApp::on_main_thread() const {
    return std::this_thread::get_id() == main_thread_;
}

// A failed emit is logged in operations() but reaches neither emitted() nor the listener.
Result<void> HeadlessApp::emit(std::string_view event, const nlohmann::json& payload) {
    record(fmt::format("app.emit({})", event));
    if (auto e = faults_.check("emit")) return make_error(*e);
    EmitListener listener;
    {
        std::lock_guard lk(mu_);
        emitted_.emplace_back(std::string(event), payload);
        // Copied so that it can be called after the lock is released; a listener may then call
        // emitted() or replace itself.
        listener = emit_listener_;
    }
    if (listener) listener(std::string(event), payload);
    return ok();
}

void HeadlessApp::set_emit_listener(EmitListener listener) {
    std::lock_guard lk(mu_);
    emit_listener_ = std::move(listener);
}

Result<void> HeadlessApp::request_exit(int code) {
    record(fmt::format("app.request_exit({})", code));
    if (auto e = faults_.check("request_exit")) return make_error(*e);
    // Always queued, also on the loop's own thread: the loop ends on a later turn.
    {
        std::lock_guard lk(mu_);
        if (loop_gone_) return make_error("event loop closed");
        // The task takes the mutex itself, which works because run_until and pump run tasks
        // unlocked. Unlike run_on_main, this queues even while tasks are being dropped.
        queue_.emplace_back([this, code] {
            std::lock_guard inner(mu_);
            exit_requested_ = code;
        });
    }
    cv_.notify_all();
    return ok();
}

void HeadlessApp::exit_now(int code) {
    runtime::end_process(code);
}

Result<void> HeadlessApp::remove_app_menu() {
    record("app.remove_app_menu");
    if (auto e = faults_.check("remove_app_menu")) return make_error(*e);
    return ok();
}

Result<void> HeadlessApp::hide_app_menu() {
    record("app.hide_app_menu");
    if (auto e = faults_.check("hide_app_menu")) return make_error(*e);
    return ok();
}

Result<MenuItem> HeadlessApp::create_menu_item(std::string id, std::string label, bool enabled) {
    record(fmt::format("app.create_menu_item({})", id));
    // The name with the id is tried first, so a test can fail one item: "create_menu_item:quit"
    // fails only the item with id "quit", the bare name fails them all.
    if (auto e = faults_.check("create_menu_item:" + id)) return make_error(*e);
    if (auto e = faults_.check("create_menu_item")) return make_error(*e);
    return MenuItem{std::move(id), std::move(label), enabled};
}

Result<Menu> HeadlessApp::create_menu(std::vector<MenuItem> items) {
    record("app.create_menu");
    if (auto e = faults_.check("create_menu")) return make_error(*e);
    return Menu{std::move(items)};
}

Result<void> HeadlessApp::build_tray(TraySpec spec) {
    record("app.build_tray");
    if (auto e = faults_.check("build_tray")) return make_error(*e);
    // A later tray replaces the earlier one; a failed build leaves it as it was.
    std::lock_guard lk(mu_);
    tray_ = std::move(spec);
    return ok();
}

std::optional<RgbaIcon> HeadlessApp::default_window_icon() const {
    std::lock_guard lk(mu_);
    return icon_;
}

void HeadlessApp::set_default_icon(std::optional<RgbaIcon> icon) {
    std::lock_guard lk(mu_);
    icon_ = std::move(icon);
}

// Each turn tests for an exit, then runs one task, and asks `done` only when the queue is empty.
// Work already queued therefore finishes before the condition can end the loop, while an exit
// leaves the remaining tasks queued.
std::optional<int> HeadlessApp::run_until(const std::function<bool()>& done) {
    for (;;) {
        MainTask task;
        {
            std::unique_lock lk(mu_);
            // The request is not cleared, so a later run_until returns the same code at once.
            if (exit_requested_) {
                exit_code_ = exit_requested_;
                return exit_requested_;
            }
            if (queue_.empty()) {
                // `done` is the caller's code and may use methods that take this mutex, so it runs
                // unlocked.
                lk.unlock();
                if (done()) return std::nullopt;
                // An answer usually comes within microseconds; spin briefly before sleeping.
                const auto spin_end =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(50);
                // The flag is atomic because this loop reads it without the mutex. A task queued
                // meanwhile does not end the spin, but the wait below then sees it immediately.
                while (!woken_.load(std::memory_order_acquire) &&
                       std::chrono::steady_clock::now() < spin_end)
                    std::this_thread::yield();
                lk.lock();
                // The 50 ms limit lets a condition that became true without a wake() be tested
                // again.
                cv_.wait_for(lk, std::chrono::milliseconds(50),
                             [&] { return !queue_.empty() || woken_.load(); });
                // Cleared under the lock that wake() takes, and `done` is asked again afterwards,
                // so an answer stored before its wake is not missed.
                woken_ = false;
                continue;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run unlocked, so the task can queue more work or request an exit.
        task();
    }
}

void HeadlessApp::wake() {
    {
        // Without the lock the flag could be set between the waiter's test and its sleep, and the
        // notice would be lost until the timeout.
        std::lock_guard lk(mu_);
        woken_ = true;
    }
    cv_.notify_all();
}

int HeadlessApp::run() {
    // The condition never holds, so run_until can return only through an exit and the optional has
    // a value.
    return *run_until([] { return false; });
}

void HeadlessApp::pump() {
    std::deque<MainTask> now;
    {
        std::lock_guard lk(mu_);
        // Taking the whole queue first bounds the call: tasks queued by these tasks wait for the
        // next pump or loop.
        now.swap(queue_);
    }
    for (auto& t : now) t();
}

void HeadlessApp::end_loop() {
    std::deque<MainTask> dropped;
    {
        std::lock_guard lk(mu_);
        // Nothing sets this back. From now on run_on_main from other threads and request_exit
        // answer "event loop closed".
        loop_gone_ = true;
        dropped.swap(queue_);
    }
    // Destroyed outside the lock: their reply channels close.
}

// Affects only tasks handed over later; those already queued still run.
void HeadlessApp::set_drop_tasks(bool drop) {
    std::lock_guard lk(mu_);
    drop_tasks_ = drop;
}

std::size_t HeadlessApp::pending_tasks() const {
    std::lock_guard lk(mu_);
    return queue_.size();
}

std::vector<std::string> HeadlessApp::operations() const {
    std::lock_guard lk(mu_);
    return ops_;
}

void HeadlessApp::clear_operations() {
    std::lock_guard lk(mu_);
    ops_.clear();
}

std::vector<std::pair<std::string, nlohmann::json>> HeadlessApp::emitted() const {
    std::lock_guard lk(mu_);
    return emitted_;
}

std::optional<TraySpec> HeadlessApp::tray() const {
    std::lock_guard lk(mu_);
    return tray_;
}

// Set when run_until sees the exit, so it stays empty while a request is merely queued, or was run
// by pump alone.
std::optional<int> HeadlessApp::exit_code() const {
    std::lock_guard lk(mu_);
    return exit_code_;
}

// Takes the app's mutex, which is not recursive, so it must be called without holding it.
void HeadlessApp::record(std::string op) {
    std::lock_guard lk(mu_);
    ops_.push_back(std::move(op));
}

}  // namespace zemlo::shell::headless
