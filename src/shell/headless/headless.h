#pragma once

// An in-process shell for tests and the command-line harness: it records every window operation,
// event and evaluated script, and can be told to fail any operation.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.h"

namespace zemlo::shell::headless {

class HeadlessApp;

// Operations fail by name ("show", "is_focused", "run_on_main", ...) while a failure is set.
class FaultTable {
public:
    void fail(const std::string& op, std::string error);
    void clear(const std::string& op);
    std::optional<std::string> check(const std::string& op) const;

private:
    mutable std::mutex mu_;
    std::map<std::string, std::string> faults_;
};

struct WindowState {
    bool visible = false;
    bool focused = false;
    bool minimized = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    LogicalPosition position;
    LogicalSize size{466, 76};
    std::optional<LogicalSize> min_size, max_size;
    std::optional<LogicalSize> shown_area;
    std::optional<Monitor> monitor =
        Monitor{"headless", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.0};
    double scale_factor = 1.0;
};

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(HeadlessApp* app, std::string label);

    const std::string& label() const override { return label_; }
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> unminimize() override;
    Result<void> set_focus() override;
    Result<void> set_position(LogicalPosition p) override;
    Result<void> set_size(LogicalSize s) override;
    Result<void> set_shown_area(std::optional<LogicalSize> area) override;
    Result<void> set_min_size(std::optional<LogicalSize> s) override;
    Result<void> set_max_size(std::optional<LogicalSize> s) override;
    Result<void> set_resizable(bool resizable) override;
    Result<void> set_always_on_top(bool on_top) override;
    Result<void> set_skip_taskbar(bool skip) override;
    Result<void> start_dragging() override;
    Result<void> start_resize_dragging(ResizeDirection d) override;
    Result<void> remove_menu() override;
    Result<void> hide_menu() override;
    Result<bool> is_visible() override;
    Result<bool> is_focused() override;
    Result<bool> is_minimized() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Result<double> scale_factor() override;
    Result<PhysicalPosition> outer_position() override;
    Result<PhysicalSize> outer_size() override;
    Result<PhysicalPosition> inner_position() override;
    Result<PhysicalSize> inner_size() override;
    Result<void, RestackError> restack_not_topmost() override;
    Result<void> eval(std::string script) override;
    Result<void> on_event(WindowEventHandler handler) override;

    // Test controls.
    WindowState state() const;
    void set_state(const WindowState& s);
    std::vector<std::string> scripts() const;
    // Delivers a window event to the registered handlers, on the calling thread.
    void fire(const WindowEvent& e);

private:
    Result<void> act(const char* op, const std::string& record,
                     const std::function<void(WindowState&)>& change);
    template <class T>
    Result<T> query(const char* op, const std::function<T(const WindowState&)>& read);

    HeadlessApp* app_;
    std::string label_;
    mutable std::mutex mu_;
    WindowState state_;
    std::vector<std::string> scripts_;
    std::vector<WindowEventHandler> handlers_;
};

class HeadlessApp final : public App, public std::enable_shared_from_this<HeadlessApp> {
public:
    // The calling thread becomes the event-loop thread; the window `main` exists unless told
    // otherwise.
    static std::shared_ptr<HeadlessApp> create(bool with_main_window = true);

    std::shared_ptr<Window> get_window(std::string_view label) override;
    Result<void> run_on_main(MainTask task) override;
    bool on_main_thread() const override;
    Result<void> emit(std::string_view event, const nlohmann::json& payload) override;
    Result<void> request_exit(int code) override;
    [[noreturn]] void exit_now(int code) override;
    Result<void> remove_app_menu() override;
    Result<void> hide_app_menu() override;
    Result<MenuItem> create_menu_item(std::string id, std::string label, bool enabled) override;
    Result<Menu> create_menu(std::vector<MenuItem> items) override;
    Result<void> build_tray(TraySpec spec) override;
    std::optional<RgbaIcon> default_window_icon() const override;

    // Event loop, driven by the thread that created the app.
    // Runs queued tasks until `done` holds or an exit was requested; gives the exit code when one
    // was.
    std::optional<int> run_until(const std::function<bool()>& done);
    // Runs until an exit is requested; gives its code.
    int run();
    // Wakes a loop waiting in run_until so it re-tests its condition.
    void wake();
    // Runs what is queued now.
    void pump();
    // The loop is gone: later tasks cannot be handed over, and queued ones are dropped unrun.
    void end_loop();
    // Accept tasks but drop them unrun.
    void set_drop_tasks(bool drop);
    std::size_t pending_tasks() const;

    // Test controls and records.
    FaultTable& faults() { return faults_; }
    std::shared_ptr<HeadlessWindow> main_window();
    void remove_window(const std::string& label);
    std::vector<std::string> operations() const;  // "main.show", "app.build_tray", ...
    void clear_operations();
    std::vector<std::pair<std::string, nlohmann::json>> emitted() const;
    // Also told of every event as it is emitted, on the emitting thread.
    using EmitListener = std::function<void(const std::string&, const nlohmann::json&)>;
    void set_emit_listener(EmitListener listener);
    std::optional<TraySpec> tray() const;
    std::optional<int> exit_code() const;
    void set_default_icon(std::optional<RgbaIcon> icon);

    void record(std::string op);

private:
    HeadlessApp() = default;

    FaultTable faults_;
    std::thread::id main_thread_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<MainTask> queue_;
    bool loop_gone_ = false;
    bool drop_tasks_ = false;
    std::atomic<bool> woken_{false};
    std::optional<int> exit_requested_;
    std::optional<int> exit_code_;
    std::map<std::string, std::shared_ptr<HeadlessWindow>, std::less<>> windows_;
    std::vector<std::string> ops_;
    std::vector<std::pair<std::string, nlohmann::json>> emitted_;
    EmitListener emit_listener_;
    std::optional<TraySpec> tray_;
    std::optional<RgbaIcon> icon_;
};

}  // namespace zemlo::shell::headless
