#pragma once

// The platform interface the rest of the native side uses. Backends: shell/gtk (the desktop
// program) and shell/headless (tests and the command-line harness).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "core/unique_function.h"
#include "shell/icon.h"

namespace zemlo::shell {

struct LogicalPosition {
    double x = 0;
    double y = 0;
};
struct LogicalSize {
    double width = 0;
    double height = 0;
};
struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Monitor {
    std::string name;
    PhysicalPosition position;
    PhysicalSize size;
    PhysicalPosition work_area_position;  // physical pixels
    PhysicalSize work_area_size;
    double scale_factor = 1.0;  // logical to physical
};

enum class WindowEventKind {
    Focused,
    Resized,
    Moved,
    ScaleFactorChanged,
    CloseRequested,
    Destroyed
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Focused;
    bool focused = false;       // Focused
    PhysicalSize size;          // Resized
    PhysicalPosition position;  // Moved
    double scale_factor = 1.0;  // ScaleFactorChanged
};

enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

// Why a window could not be put into the ordinary stacking band.
enum class RestackFailure {
    NoHandle,  // the window has no handle of the platform's window system
    Refused,   // the window system refused the request
};
struct RestackError {
    RestackFailure kind = RestackFailure::Refused;
    std::string text;
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

// A window of the shell. Every operation may be called from any thread: on the event-loop thread
// it runs in place; elsewhere an action is queued and returns at once, a query waits for its
// answer.
class Window {
public:
    virtual ~Window() = default;
    virtual const std::string& label() const = 0;

    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> unminimize() = 0;
    virtual Result<void> set_focus() = 0;
    virtual Result<void> set_position(LogicalPosition p) = 0;
    virtual Result<void> set_size(LogicalSize s) = 0;
    virtual Result<void> set_min_size(std::optional<LogicalSize> s) = 0;
    virtual Result<void> set_max_size(std::optional<LogicalSize> s) = 0;
    virtual Result<void> set_resizable(bool resizable) = 0;
    // Only the window's top-left `area` shows and takes input; none gives it the whole window
    // back. The page grows its window unseen with it, once, so that the first real growth costs
    // no more than a later one.
    virtual Result<void> set_shown_area(std::optional<LogicalSize> area) = 0;
    virtual Result<void> set_always_on_top(bool on_top) = 0;
    virtual Result<void> set_skip_taskbar(bool skip) = 0;
    virtual Result<void> start_dragging() = 0;
    virtual Result<void> start_resize_dragging(ResizeDirection d) = 0;
    virtual Result<void> remove_menu() = 0;
    virtual Result<void> hide_menu() = 0;

    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_focused() = 0;
    virtual Result<bool> is_minimized() = 0;
    virtual Result<std::optional<Monitor>> current_monitor() = 0;
    virtual Result<double> scale_factor() = 0;
    virtual Result<PhysicalPosition> outer_position() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    virtual Result<PhysicalPosition> inner_position() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;

    // Puts the window into the ordinary (not topmost) stacking band without moving or
    // activating it.
    virtual Result<void, RestackError> restack_not_topmost() = 0;

    // Hands a script to the page; the result of the script is never read.
    virtual Result<void> eval(std::string script) = 0;

    virtual Result<void> on_event(WindowEventHandler handler) = 0;
};

struct MenuItem {
    std::string id;
    std::string label;
    bool enabled = true;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    enum class Button { Left, Right, Middle };
    enum class State { Down, Up };
    Kind kind = Kind::Click;
    Button button = Button::Left;
    State state = State::Up;
};

class App;
using AppHandle = std::shared_ptr<App>;

struct TraySpec {
    std::string id;
    std::string tooltip;
    Menu menu;
    bool menu_on_left_click = true;
    std::function<void(const AppHandle&, const std::string& item_id)> on_menu_event;
    std::function<void(const AppHandle&, const TrayIconEvent&)> on_icon_event;
    std::optional<RgbaIcon> icon;
};

using MainTask = UniqueFunction<void()>;

// The application handle: cheap to share between threads for the life of the process.
class App {
public:
    virtual ~App() = default;

    // The window of that label, or none.
    virtual std::shared_ptr<Window> get_window(std::string_view label) = 0;

    // Queues a task on the event-loop thread (runs it in place when called there). Fails when the
    // event loop is gone; a loop that ends with tasks still queued drops them unrun.
    virtual Result<void> run_on_main(MainTask task) = 0;
    virtual bool on_main_thread() const = 0;

    // Sends an event to every listener of every page.
    virtual Result<void> emit(std::string_view event, const nlohmann::json& payload) = 0;

    // Asks the event loop to end with this code on a later turn.
    virtual Result<void> request_exit(int code) = 0;
    // Ends the process at once, the one way it ends (runtime::end_process).
    [[noreturn]] virtual void exit_now(int code) = 0;

    virtual Result<void> remove_app_menu() = 0;
    virtual Result<void> hide_app_menu() = 0;
    virtual Result<MenuItem> create_menu_item(std::string id, std::string label, bool enabled) = 0;
    virtual Result<Menu> create_menu(std::vector<MenuItem> items) = 0;
    virtual Result<void> build_tray(TraySpec spec) = 0;
    virtual std::optional<RgbaIcon> default_window_icon() const = 0;
};

}  // namespace zemlo::shell
