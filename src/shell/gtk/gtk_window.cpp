#include "shell/gtk/gtk_window.h"

#include <cmath>
#include <vector>

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include "core/log.h"
#include "shell/gtk/compat.h"

namespace zemlo::shell::gtk {
namespace {

int to_pixels(double logical) {
    return static_cast<int>(std::lround(logical));
}

PhysicalPosition physical(int x, int y, int scale) {
    return {x * scale, y * scale};
}

PhysicalSize physical_size(int width, int height, int scale) {
    return {static_cast<std::uint32_t>(std::max(width, 0) * scale),
            static_cast<std::uint32_t>(std::max(height, 0) * scale)};
}

GdkWindowEdge edge_of(ResizeDirection d) {
    switch (d) {
        case ResizeDirection::East:
            return GDK_WINDOW_EDGE_EAST;
        case ResizeDirection::North:
            return GDK_WINDOW_EDGE_NORTH;
        case ResizeDirection::NorthEast:
            return GDK_WINDOW_EDGE_NORTH_EAST;
        case ResizeDirection::NorthWest:
            return GDK_WINDOW_EDGE_NORTH_WEST;
        case ResizeDirection::South:
            return GDK_WINDOW_EDGE_SOUTH;
        case ResizeDirection::SouthEast:
            return GDK_WINDOW_EDGE_SOUTH_EAST;
        case ResizeDirection::SouthWest:
            return GDK_WINDOW_EDGE_SOUTH_WEST;
        case ResizeDirection::West:
            return GDK_WINDOW_EDGE_WEST;
    }
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

GdkPixbuf* pixbuf_of(const RgbaIcon& icon) {
    if (icon.width == 0 || icon.height == 0 ||
        icon.rgba.size() != std::size_t{icon.width} * icon.height * 4)
        return nullptr;
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    g_bytes_unref(bytes);
    return pixbuf;
}

// Where the pointer is and which buttons it holds right now.
struct Pointer {
    double x_root = 0, y_root = 0;
    GdkModifierType mask = GdkModifierType(0);
};

std::optional<Pointer> pointer_of(GdkWindow* window) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* device = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (device == nullptr) return std::nullopt;
    Pointer p;
    gint x = 0, y = 0;
    gdk_device_get_position(device, nullptr, &x, &y);
    p.x_root = x;
    p.y_root = y;
    gdk_window_get_device_position(window, device, nullptr, nullptr, &p.mask);
    return p;
}

// Once the window manager owns a move or resize, the button release goes to it and the page
// never hears of it: WebKit would take the next press for a move with the button held, and the
// page would miss its next pointerdown. A synthetic release ends the press in the page.
void end_press_in_page(GtkWidget* view, guint button, guint32 time) {
    GdkWindow* window = gtk_widget_get_window(view);
    GdkSeat* seat =
        window != nullptr ? gdk_display_get_default_seat(gdk_window_get_display(window)) : nullptr;
    GdkDevice* device = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (device == nullptr) return;
    GdkEvent* event = gdk_event_new(GDK_BUTTON_RELEASE);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = time;
    event->button.button = button;
    gdouble x = 0, y = 0;
    gdk_window_get_device_position_double(window, device, &x, &y, nullptr);
    event->button.x = x;
    event->button.y = y;
    gint root_x = 0, root_y = 0;
    gdk_device_get_position(device, nullptr, &root_x, &root_y);
    event->button.x_root = root_x;
    event->button.y_root = root_y;
    event->button.state = GdkModifierType(GDK_BUTTON1_MASK << (button - 1));
    gdk_event_set_device(event, device);
    gtk_main_do_event(event);
    gdk_event_free(event);
}

guint held_button(GdkModifierType mask) {
    if (mask & GDK_BUTTON1_MASK) return 1;
    if (mask & GDK_BUTTON2_MASK) return 2;
    if (mask & GDK_BUTTON3_MASK) return 3;
    return 0;
}

}  // namespace

GtkShellWindow::GtkShellWindow(std::shared_ptr<MainQueue> queue, std::string label)
    : queue_(std::move(queue)), label_(std::move(label)) {}

GtkShellWindow::~GtkShellWindow() {
    // Only reached after the widget is gone or at process end; the signals carry a raw pointer.
    if (window_ != nullptr) g_signal_handlers_disconnect_by_data(window_, this);
}

Result<std::shared_ptr<GtkShellWindow>> GtkShellWindow::create(Setup setup) {
    std::shared_ptr<GtkShellWindow> window(new GtkShellWindow(setup.queue, setup.config->label));
    ZTRY(window->build(setup));
    return window;
}

Result<void> GtkShellWindow::build(Setup& setup) {
    const WindowConfig& config = *setup.config;
    on_destroyed_ = std::move(setup.on_destroyed);

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (widget == nullptr) return make_error("cannot create a GTK window");
    window_ = GTK_WINDOW(widget);
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, std::max(1, to_pixels(config.width)),
                                std::max(1, to_pixels(config.height)));
    if (config.min_width || config.min_height)
        min_size_ = LogicalSize{config.min_width.value_or(0), config.min_height.value_or(0)};
    if (config.max_width || config.max_height)
        max_size_ = LogicalSize{config.max_width.value_or(G_MAXSHORT),
                                config.max_height.value_or(G_MAXSHORT)};
    resizable_ = config.resizable;
    fixed_size_ = LogicalSize{config.width, config.height};
    apply_size_hints();
    gtk_window_set_decorated(window_, config.decorations);
    gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
    gtk_window_set_skip_pager_hint(window_, config.skip_taskbar);
    gtk_window_set_keep_below(window_, config.always_on_bottom);
    gtk_window_set_keep_above(window_, config.always_on_top);
    gtk_window_set_focus_on_map(window_, config.focus);
    if (config.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    if (setup.icon) {
        if (GdkPixbuf* icon = pixbuf_of(*setup.icon)) {
            gtk_window_set_icon(window_, icon);
            g_object_unref(icon);
        }
    }
    // An undecorated GTK 3 window draws no shadow of its own, so `shadow: false` needs nothing.
    if (config.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(widget);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(widget, rgba);
        } else {
            log_line(
                "[shell] the screen has no visual with alpha; the window will not be transparent");
        }
        gtk_widget_set_app_paintable(widget, TRUE);
    }

    PageViewOptions page;
    page.label = label_;
    page.devtools = setup.devtools;
    page.automation = setup.automation;
    page.background = config.background_color.value_or(
        config.transparent ? Rgba8{0, 0, 0, 0} : Rgba8{255, 255, 255, 255});
    PageHooks hooks;
    hooks.routing = setup.routing;
    hooks.app = setup.app;
    hooks.eval = [weak = weak_from_this()](std::string script) {
        if (auto self = weak.lock()) (void)self->eval(std::move(script));
    };
    GtkWidget* view = create_page_view(setup.context, page, std::move(hooks));
    view_ = WEBKIT_WEB_VIEW(view);
    gtk_container_add(GTK_CONTAINER(widget), view);
    gtk_widget_show(view);

    g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(on_scale_changed), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view, "close", G_CALLBACK(on_page_close), this);

    // Realized now so that the native handle and the monitor queries work while it is hidden.
    gtk_widget_realize(widget);
    webkit_web_view_load_uri(view_, page_url(config.url).c_str());
    if (config.visible) {
        gtk_widget_show(widget);
    } else {
        stage_unseen();
    }
    return ok();
}

// WebKit renders nothing for a view that is not mapped, so a window shown only after its page
// has rendered would still appear empty and paint a moment later. While staged, the window is
// mapped under the window manager but takes no focus, and its shape is empty: nothing of it shows
// and it takes no input. Revealing it only gives it its shape back, without unmapping it, so the
// frame WebKit painted meanwhile is on the screen at once.
void GtkShellWindow::stage_unseen() {
    staged_ = true;
    focus_on_map_ = gtk_window_get_focus_on_map(window_) != FALSE;
    gtk_window_set_accept_focus(window_, FALSE);
    gtk_window_set_focus_on_map(window_, FALSE);
    cairo_region_t* nothing = cairo_region_create();
    set_seen_shape(nothing);
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nothing);
    cairo_region_destroy(nothing);
    gtk_window_move(window_, 0, 0);
    gtk_widget_show(GTK_WIDGET(window_));
}

// Puts the window at the position asked for while staged and gives it its shape and focus back.
void GtkShellWindow::end_staging() {
    staged_ = false;
    if (staged_position_) {
        const LogicalPosition at = *staged_position_;
        staged_position_.reset();
        gtk_window_move(window_, to_pixels(at.x), to_pixels(at.y));
        gdk_window_move(gdk_window(), to_pixels(at.x), to_pixels(at.y));
    }
    apply_shown_area();
    gtk_window_set_accept_focus(window_, TRUE);
    gtk_window_set_focus_on_map(window_, focus_on_map_ ? TRUE : FALSE);
    wait_for_frame_shape();
    draw_now();
}

// A window manager that frames windows gives its frame the window's shape in its own time, and
// until then nothing of the window shows: the reveal waits for it, briefly.
void GtkShellWindow::wait_for_frame_shape() {
    if (!has_x11_window()) return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window()));
    ::Window frame = GDK_WINDOW_XID(gdk_window());
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, frame, &root, &parent, &children, &count) == 0) return;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) break;
        frame = parent;
    }
    if (frame == GDK_WINDOW_XID(gdk_window())) return;
    constexpr int kTries = 50;  // 2 ms apart
    for (int i = 0; i < kTries; ++i) {
        int rectangles = 0, ordering = 0;
        if (XRectangle* shape =
                XShapeGetRectangles(display, frame, ShapeBounding, &rectangles, &ordering)) {
            XFree(shape);
        }
        if (rectangles > 0) return;
        g_usleep(2000);
    }
}

// GDK draws nothing outside a shape it was given, and WebKit renders no next frame until the last
// one was drawn, so the empty shape of a staged window is given to the X server alone: GTK keeps
// drawing the page into a window of which nothing shows.
void GtkShellWindow::set_seen_shape(cairo_region_t* shape) {
    if (!has_x11_window()) {
        gtk_widget_shape_combine_region(GTK_WIDGET(window_), shape);
        return;
    }
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window()));
    const ::Window xid = GDK_WINDOW_XID(gdk_window());
    if (shape == nullptr) {
        XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        // The region is in the widget's units, the shape in the screen's pixels.
        const int k = scale();
        std::vector<XRectangle> rects;
        for (int i = 0; i < cairo_region_num_rectangles(shape); ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(shape, i, &r);
            rects.push_back({static_cast<short>(r.x * k), static_cast<short>(r.y * k),
                             static_cast<unsigned short>(r.width * k),
                             static_cast<unsigned short>(r.height * k)});
        }
        XShapeCombineRectangles(display, xid, ShapeBounding, 0, 0, rects.data(),
                                static_cast<int>(rects.size()), ShapeSet, Unsorted);
    }
}

void GtkShellWindow::apply_shown_area() {
    if (!shown_area_) {
        gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), nullptr);
        set_seen_shape(nullptr);
        return;
    }
    const cairo_rectangle_int_t area{0, 0, std::max(1, to_pixels(shown_area_->width)),
                                     std::max(1, to_pixels(shown_area_->height))};
    cairo_region_t* region = cairo_region_create_rectangle(&area);
    set_seen_shape(region);
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window_), region);
    cairo_region_destroy(region);
}

// Nothing keeps the pixels of a window whose shape was empty, and GTK would draw it again only at
// its next frame: the page's frame is drawn at once, so the bar is on the screen when its reveal
// is reported.
void GtkShellWindow::draw_now() {
    GdkWindow* native = gdk_window();
    const cairo_rectangle_int_t whole{0, 0, gdk_window_get_width(native),
                                      gdk_window_get_height(native)};
    cairo_region_t* area = cairo_region_create_rectangle(&whole);
    GdkDrawingContext* drawing = gdk_window_begin_draw_frame(native, area);
    gtk_widget_draw(GTK_WIDGET(window_), gdk_drawing_context_get_cairo_context(drawing));
    gdk_window_end_draw_frame(native, drawing);
    cairo_region_destroy(area);
    gdk_display_sync(gdk_window_get_display(native));
}

bool GtkShellWindow::on_a_monitor(int x, int y) const {
    GdkDisplay* display = gdk_window_get_display(gdk_window());
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        if (x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height)
            return true;
    }
    return false;
}

// Where a staged window reports itself: where it was asked to be, else where it waits.
PhysicalPosition GtkShellWindow::staged_place() const {
    if (staged_position_)
        return physical(to_pixels(staged_position_->x), to_pixels(staged_position_->y), scale());
    int x = 0, y = 0;
    gdk_window_get_origin(gdk_window(), &x, &y);
    return physical(x, y, scale());
}

bool GtkShellWindow::shown() const {
    return !staged_ && gtk_widget_get_visible(GTK_WIDGET(window_));
}

GdkWindow* GtkShellWindow::gdk_window() const {
    return gtk_widget_get_window(GTK_WIDGET(window_));
}

int GtkShellWindow::scale() const {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

// A window that may not be resized keeps resizable in GTK's eyes and gets equal minimum and
// maximum hints instead: GTK 3 sizes a non-resizable window to its content's natural size and
// ignores the size asked for, which for a webview is not the page's size. GTK hands the hints to
// the window manager at its next frame; `now` hands them over at once, ahead of a resize made now.
void GtkShellWindow::apply_size_hints(bool now) {
    GdkGeometry geometry{};
    int mask = 0;
    if (!resizable_) {
        geometry.min_width = geometry.max_width = std::max(1, to_pixels(fixed_size_.width));
        geometry.min_height = geometry.max_height = std::max(1, to_pixels(fixed_size_.height));
        mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
    }
    if (resizable_ && min_size_) {
        geometry.min_width = std::max(1, to_pixels(min_size_->width));
        geometry.min_height = std::max(1, to_pixels(min_size_->height));
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (resizable_ && max_size_) {
        geometry.max_width = std::max(1, to_pixels(max_size_->width));
        geometry.max_height = std::max(1, to_pixels(max_size_->height));
        mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window_, nullptr, mask != 0 ? &geometry : nullptr,
                                  GdkWindowHints(mask));
    if (now) gdk_window_set_geometry_hints(gdk_window(), &geometry, GdkWindowHints(mask));
}

// ---- actions ------------------------------------------------------------------------------

Result<void> GtkShellWindow::show() {
    return act([this] {
        if (staged_) {
            end_staging();
        } else {
            gtk_widget_show(GTK_WIDGET(window_));
        }
        return ok();
    });
}

Result<void> GtkShellWindow::hide() {
    return act([this] {
        if (!staged_) gtk_widget_hide(GTK_WIDGET(window_));
        return ok();
    });
}

Result<void> GtkShellWindow::unminimize() {
    return act([this] {
        gtk_window_deiconify(window_);
        return ok();
    });
}

Result<void> GtkShellWindow::set_focus() {
    return act([this] {
        // Presenting a hidden window would show it; focus is for a window already shown.
        if (!shown()) return ok();
        const guint32 time = compat::focus_timestamp(gdk_window());
        gtk_window_present_with_time(window_, time);
        gdk_window_focus(gdk_window(), time);
        return ok();
    });
}

Result<void> GtkShellWindow::set_position(LogicalPosition p) {
    return act([this, p] {
        const int x = to_pixels(p.x), y = to_pixels(p.y);
        // A staged window stays on the screen, where WebKit gives its page frames at full pace: a
        // place off every monitor is taken only at the reveal, one on a monitor at once (unseen),
        // so that the reveal moves nothing.
        if (staged_) {
            staged_position_.reset();
            if (!on_a_monitor(x, y)) {
                staged_position_ = p;
                return ok();
            }
        }
        gtk_window_move(window_, x, y);
        // GTK keeps the place of an unmapped window for its next mapping; moving the native
        // window too makes the position and monitor queries right while it is hidden.
        if (!gtk_widget_get_mapped(GTK_WIDGET(window_)) && gdk_window() != nullptr)
            gdk_window_move(gdk_window(), x, y);
        return ok();
    });
}

Result<void> GtkShellWindow::set_size(LogicalSize s) {
    return act([this, s] {
        asked_size_ = s;
        if (!resizable_) fixed_size_ = s;
        const int width = std::max(1, to_pixels(s.width)),
                  height = std::max(1, to_pixels(s.height));
        // GTK would ask the X window manager for the size at its next frame, up to a frame after
        // the page asked for it: a window on the screen asks at once, its hints ahead.
        const bool now = has_x11_window() && !staged_ && gtk_widget_get_mapped(GTK_WIDGET(window_));
        if (!resizable_ || now) apply_size_hints(now);
        gtk_window_resize(window_, width, height);
        if (now) gdk_window_resize(gdk_window(), width, height);
        return ok();
    });
}

Result<void> GtkShellWindow::set_shown_area(std::optional<LogicalSize> area) {
    return act([this, area] {
        shown_area_ = area;
        // A staged window shows nothing; it takes the area at its reveal.
        if (!staged_) apply_shown_area();
        return ok();
    });
}

Result<void> GtkShellWindow::set_min_size(std::optional<LogicalSize> s) {
    return act([this, s] {
        min_size_ = s;
        apply_size_hints();
        return ok();
    });
}

Result<void> GtkShellWindow::set_max_size(std::optional<LogicalSize> s) {
    return act([this, s] {
        max_size_ = s;
        apply_size_hints();
        return ok();
    });
}

Result<void> GtkShellWindow::set_resizable(bool resizable) {
    return act([this, resizable] {
        if (resizable == resizable_) return ok();
        resizable_ = resizable;
        if (!resizable) {
            // The native size lags behind a resize still on its way to the window manager.
            int width = 0, height = 0;
            gtk_window_get_size(window_, &width, &height);
            fixed_size_ = asked_size_.value_or(LogicalSize{double(width), double(height)});
        }
        apply_size_hints();
        return ok();
    });
}

Result<void> GtkShellWindow::set_always_on_top(bool on_top) {
    return act([this, on_top] {
        if (on_top) gtk_window_set_keep_below(window_, FALSE);
        gtk_window_set_keep_above(window_, on_top);
        return ok();
    });
}

Result<void> GtkShellWindow::set_skip_taskbar(bool skip) {
    return act([this, skip] {
        gtk_window_set_skip_taskbar_hint(window_, skip);
        gtk_window_set_skip_pager_hint(window_, skip);
        return ok();
    });
}

Result<void> GtkShellWindow::start_dragging() {
    return act([this] { return begin_pointer_drag(std::nullopt); });
}

Result<void> GtkShellWindow::start_resize_dragging(ResizeDirection d) {
    return act([this, d] { return begin_pointer_drag(edge_of(d)); });
}

Result<void> GtkShellWindow::begin_pointer_drag(std::optional<GdkWindowEdge> edge) {
    const auto pointer = pointer_of(gdk_window());
    if (!pointer) return make_error("no pointer device");
    const guint button = held_button(pointer->mask);
    if (button == 0) return ok();
    const bool pressed_here = last_press_ && last_press_->button == button;
    const guint32 time = pressed_here ? last_press_->time : compat::focus_timestamp(gdk_window());
    const auto x = static_cast<gint>(pointer->x_root), y = static_cast<gint>(pointer->y_root);
    if (edge) {
        gtk_window_begin_resize_drag(window_, *edge, static_cast<gint>(button), x, y, time);
    } else {
        gtk_window_begin_move_drag(window_, static_cast<gint>(button), x, y, time);
    }
    end_press_in_page(GTK_WIDGET(view_), button, time);
    return ok();
}

// There is no menu bar on this platform.
Result<void> GtkShellWindow::remove_menu() {
    return ok();
}
Result<void> GtkShellWindow::hide_menu() {
    return ok();
}

Result<void> GtkShellWindow::eval(std::string script) {
    return act([this, script = std::move(script)] {
        run_script(view_, script);
        return ok();
    });
}

Result<void> GtkShellWindow::on_event(WindowEventHandler handler) {
    std::lock_guard lk(handlers_mu_);
    handlers_.push_back(std::move(handler));
    return ok();
}

// Out of both the above and the below band. Asked from another thread, it waits for the loop,
// so a window without a handle is reported to that thread too.
Result<void, RestackError> GtkShellWindow::restack_not_topmost() {
    auto restacked = query<bool>([this]() -> Result<bool> {
        if (!has_x11_window()) return false;
        gtk_window_set_keep_above(window_, FALSE);
        gtk_window_set_keep_below(window_, FALSE);
        return true;
    });
    if (!restacked.ok()) return RestackError{RestackFailure::NoHandle, restacked.error()};
    if (!restacked.value())
        return RestackError{RestackFailure::NoHandle, "the window has no X11 handle"};
    return {};
}

// ---- queries ------------------------------------------------------------------------------

Result<bool> GtkShellWindow::is_visible() {
    return query<bool>([this] { return Result<bool>(shown()); });
}

Result<bool> GtkShellWindow::is_focused() {
    return query<bool>(
        [this] { return Result<bool>(!staged_ && gtk_window_is_active(window_) != FALSE); });
}

Result<bool> GtkShellWindow::is_minimized() {
    return query<bool>([this] {
        GdkWindow* w = gdk_window();
        return Result<bool>(w != nullptr &&
                            (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0);
    });
}

Result<std::optional<Monitor>> GtkShellWindow::current_monitor() {
    return query<std::optional<Monitor>>([this]() -> Result<std::optional<Monitor>> {
        GdkWindow* w = gdk_window();
        if (w == nullptr) return std::optional<Monitor>();
        GdkDisplay* display = gdk_window_get_display(w);
        GdkMonitor* monitor =
            staged_ && staged_position_
                ? gdk_display_get_monitor_at_point(display, to_pixels(staged_position_->x),
                                                   to_pixels(staged_position_->y))
                : gdk_display_get_monitor_at_window(display, w);
        if (monitor == nullptr) return std::optional<Monitor>();
        const int s = std::max(1, gdk_monitor_get_scale_factor(monitor));
        GdkRectangle geometry{}, work{};
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &work);
        Monitor m;
        const char* model = gdk_monitor_get_model(monitor);
        m.name = model != nullptr ? model : "";
        m.position = physical(geometry.x, geometry.y, s);
        m.size = physical_size(geometry.width, geometry.height, s);
        m.work_area_position = physical(work.x, work.y, s);
        m.work_area_size = physical_size(work.width, work.height, s);
        m.scale_factor = s;
        return std::optional<Monitor>(m);
    });
}

Result<double> GtkShellWindow::scale_factor() {
    return query<double>([this] { return Result<double>(scale()); });
}

Result<PhysicalPosition> GtkShellWindow::outer_position() {
    return query<PhysicalPosition>([this]() -> Result<PhysicalPosition> {
        if (staged_) return staged_place();
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk_window(), &frame);
        return physical(frame.x, frame.y, scale());
    });
}

Result<PhysicalSize> GtkShellWindow::outer_size() {
    return query<PhysicalSize>([this]() -> Result<PhysicalSize> {
        if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
            int width = 0, height = 0;
            gtk_window_get_size(window_, &width, &height);
            return physical_size(width, height, scale());
        }
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk_window(), &frame);
        return physical_size(frame.width, frame.height, scale());
    });
}

Result<PhysicalPosition> GtkShellWindow::inner_position() {
    return query<PhysicalPosition>([this]() -> Result<PhysicalPosition> {
        if (staged_) return staged_place();
        int x = 0, y = 0;
        gdk_window_get_origin(gdk_window(), &x, &y);
        return physical(x, y, scale());
    });
}

Result<PhysicalSize> GtkShellWindow::inner_size() {
    return query<PhysicalSize>([this]() -> Result<PhysicalSize> {
        int width = 0, height = 0;
        if (gtk_widget_get_mapped(GTK_WIDGET(window_))) {
            width = gdk_window_get_width(gdk_window());
            height = gdk_window_get_height(gdk_window());
        } else {
            gtk_window_get_size(window_, &width, &height);
        }
        return physical_size(width, height, scale());
    });
}

bool GtkShellWindow::has_x11_window() const {
    if (window_ == nullptr) return false;
    GdkWindow* w = gdk_window();
    return w != nullptr && GDK_IS_X11_WINDOW(w);
}

// ---- events -------------------------------------------------------------------------------

void GtkShellWindow::fire(const WindowEvent& e) {
    std::vector<WindowEventHandler> handlers;
    {
        std::lock_guard lk(handlers_mu_);
        handlers = handlers_;
    }
    for (auto& h : handlers) h(e);
}

void GtkShellWindow::report_geometry() {
    GdkWindow* w = gdk_window();
    if (w == nullptr || staged_) return;
    const int s = scale();
    const int width = gdk_window_get_width(w), height = gdk_window_get_height(w);
    if (asked_size_ && to_pixels(asked_size_->width) == width &&
        to_pixels(asked_size_->height) == height)
        asked_size_.reset();
    const PhysicalSize size = physical_size(width, height, s);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(w, &frame);
    const PhysicalPosition position = physical(frame.x, frame.y, s);
    if (!reported_size_ || reported_size_->width != size.width ||
        reported_size_->height != size.height) {
        reported_size_ = size;
        WindowEvent e;
        e.kind = WindowEventKind::Resized;
        e.size = size;
        fire(e);
    }
    if (!reported_position_ || reported_position_->x != position.x ||
        reported_position_->y != position.y) {
        reported_position_ = position;
        WindowEvent e;
        e.kind = WindowEventKind::Moved;
        e.position = position;
        fire(e);
    }
}

gboolean GtkShellWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    WindowEvent e;
    e.kind = WindowEventKind::Focused;
    e.focused = true;
    static_cast<GtkShellWindow*>(self)->fire(e);
    return FALSE;
}

gboolean GtkShellWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    WindowEvent e;
    e.kind = WindowEventKind::Focused;
    e.focused = false;
    static_cast<GtkShellWindow*>(self)->fire(e);
    return FALSE;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->report_geometry();
    return FALSE;
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    WindowEvent e;
    e.kind = WindowEventKind::CloseRequested;
    static_cast<GtkShellWindow*>(self)->fire(e);
    return FALSE;  // GTK's own handling: the window is destroyed
}

void GtkShellWindow::on_destroy(GtkWidget* widget, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    g_signal_handlers_disconnect_by_data(widget, self);
    if (self->view_ != nullptr) g_signal_handlers_disconnect_by_data(self->view_, self);
    self->window_ = nullptr;
    self->view_ = nullptr;
    WindowEvent e;
    e.kind = WindowEventKind::Destroyed;
    self->fire(e);
    if (self->on_destroyed_) self->on_destroyed_(self->label_);
}

void GtkShellWindow::on_scale_changed(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    WindowEvent e;
    e.kind = WindowEventKind::ScaleFactorChanged;
    e.scale_factor = self->scale();
    self->fire(e);
}

gboolean GtkShellWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (event->type == GDK_BUTTON_PRESS)
        self->last_press_ = Press{event->button, event->x_root, event->y_root, event->time};
    return FALSE;
}

void GtkShellWindow::on_page_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    if (self->window_ != nullptr) gtk_window_close(self->window_);
}

}  // namespace zemlo::shell::gtk
