#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/oneshot.h"
#include "shell/app_context.h"
#include "shell/gtk/main_queue.h"
#include "shell/gtk/page_view.h"
#include "shell/shell.h"

namespace zemlo::shell::gtk {

// A top-level GTK window holding one page. The GTK objects are touched on the loop thread only;
// calls from other threads go through the main queue (actions return at once, queries wait).
class GtkShellWindow final : public Window, public std::enable_shared_from_this<GtkShellWindow> {
public:
    struct Setup {
        const WindowConfig* config = nullptr;
        WebKitWebContext* context = nullptr;
        std::shared_ptr<MainQueue> queue;
        const PageRouting* routing = nullptr;
        std::weak_ptr<App> app;
        bool devtools = false;
        bool automation = false;
        std::optional<RgbaIcon> icon;
        std::function<void(const std::string& label)> on_destroyed;  // loop thread
    };

    // Loop thread only. The window is realized (it has its native handle) and shown only when
    // the configuration asks for it. A window created hidden is staged: mapped, without focus and
    // with an empty shape, so that its page renders and the first show() reveals a painted window;
    // until then it counts as hidden.
    static Result<std::shared_ptr<GtkShellWindow>> create(Setup setup);

    GtkShellWindow(const GtkShellWindow&) = delete;
    GtkShellWindow& operator=(const GtkShellWindow&) = delete;
    ~GtkShellWindow() override;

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

    // Loop thread only.
    WebKitWebView* webview() const { return view_; }

private:
    struct Press {
        guint button = 0;
        double x_root = 0, y_root = 0;
        guint32 time = 0;
    };

    GtkShellWindow(std::shared_ptr<MainQueue> queue, std::string label);
    Result<void> build(Setup& setup);

    // Runs `body` on the loop thread: in place there, else queued (its error is then dropped).
    template <class Body>
    Result<void> act(Body body);
    // Runs `body` on the loop thread and waits for its answer.
    template <class T, class Body>
    Result<T> query(Body body);

    // A window-manager move (no edge) or resize following the held pointer button; nothing when
    // no button is held, since such a drag would never end.
    Result<void> begin_pointer_drag(std::optional<GdkWindowEdge> edge);
    void fire(const WindowEvent& e);
    void apply_size_hints(bool now = false);
    int scale() const;
    GdkWindow* gdk_window() const;
    bool has_x11_window() const;
    bool shown() const;
    PhysicalPosition staged_place() const;
    void stage_unseen();
    void end_staging();
    void draw_now();
    void wait_for_frame_shape();
    void set_seen_shape(cairo_region_t* shape);
    void apply_shown_area();
    bool on_a_monitor(int x, int y) const;
    void report_geometry();

    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_scale_changed(GObject*, GParamSpec*, gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_page_close(WebKitWebView*, gpointer self);

    std::shared_ptr<MainQueue> queue_;
    std::string label_;
    std::function<void(const std::string&)> on_destroyed_;

    // Loop thread only.
    GtkWindow* window_ = nullptr;  // null once destroyed
    WebKitWebView* view_ = nullptr;
    std::optional<LogicalSize> min_size_, max_size_;
    bool resizable_ = true;
    LogicalSize fixed_size_;                 // the size a non-resizable window keeps
    std::optional<LogicalSize> asked_size_;  // asked for and not yet confirmed by a configure event
    std::optional<PhysicalSize> reported_size_;
    std::optional<PhysicalPosition> reported_position_;
    std::optional<Press> last_press_;
    bool staged_ = false;
    bool focus_on_map_ = true;  // as configured, kept while staging turns it off
    std::optional<LogicalPosition> staged_position_;  // asked for while staged, taken at the show
    std::optional<LogicalSize> shown_area_;

    std::mutex handlers_mu_;
    std::vector<WindowEventHandler> handlers_;
};

template <class Body>
Result<void> GtkShellWindow::act(Body body) {
    if (queue_->on_loop_thread()) {
        if (window_ == nullptr) return make_error("window destroyed");
        return body();
    }
    return queue_->post([self = shared_from_this(), body = std::move(body)]() mutable {
        if (self->window_ != nullptr) (void)body();
    });
}

template <class T, class Body>
Result<T> GtkShellWindow::query(Body body) {
    if (queue_->on_loop_thread()) {
        if (window_ == nullptr) return make_error("window destroyed");
        return body();
    }
    auto [tx, rx] = OneShot<Result<T>>::make();
    auto posted = queue_->post(
        [self = shared_from_this(), body = std::move(body), tx = std::move(tx)]() mutable {
            tx.send(self->window_ != nullptr ? Result<T>(body())
                                             : Result<T>(make_error("window destroyed")));
        });
    if (!posted.ok()) return posted.take_error();
    auto reply = rx.wait();
    if (!reply) return make_error("event loop closed before answering");
    return std::move(*reply);
}

}  // namespace zemlo::shell::gtk
