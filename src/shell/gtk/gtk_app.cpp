#include "shell/gtk/gtk_app.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "core/env.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/text.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/clipboard.h"
#include "shell/gtk/global_shortcut.h"
#include "shell/gtk/web_context.h"
#include "shell/main_thread.h"
#include "shell/page_ipc.h"

namespace zemlo::shell::gtk {

GtkApp::GtkApp(std::shared_ptr<ShellHost> host)
    : host_(std::move(host)), queue_(MainQueue::create()) {
    const auto& argv = host_->spec().argv;
    automation_ = std::find(argv.begin(), argv.end(), "--automation") != argv.end();
    devtools_ = automation_ || env::trimmed("ZEMLO_DEVTOOLS") == std::optional<std::string>("1");
}

Result<std::shared_ptr<GtkApp>> GtkApp::create(std::shared_ptr<ShellHost> host) {
    std::shared_ptr<GtkApp> app(new GtkApp(std::move(host)));
    const AppContext& context = app->host_->context();
    // The class of the program's windows (WM_CLASS), which its desktop entry names so that docks
    // group them with it, whatever the executable is called.
    gdk_set_program_class(context.config.product_name.c_str());
    app->host_->compose(app,
                        BackendServices{&make_clipboard_service, &make_global_shortcut_service});
    app->routing_.host = app->host_.get();
    app->routing_.bridge_key = ZTRY(new_bridge_key());

    WebContextOptions options;
    options.identifier = context.config.identifier;
    options.app_name = context.config.product_name;
    options.app_version = context.package.version.text;
    options.assets = context.assets;
    options.automation = app->automation_;
    std::weak_ptr<GtkApp> weak = app;
    app->context_ = ZTRY(create_web_context(options, [weak]() -> WebKitWebView* {
        auto self = weak.lock();
        if (!self) return nullptr;
        std::lock_guard lk(self->mu_);
        auto it = self->windows_.find("main");
        return it == self->windows_.end() ? nullptr : it->second->webview();
    }));
    return app;
}

Result<void> GtkApp::start() {
    for (const auto& config : host_->context().config.windows) {
        auto created = create_window(config);
        if (!created.ok())
            return make_error(fmt::format("window `{}`: {}", config.label, created.error()));
    }
    host_->start(shared_from_this());
    return ok();
}

Result<void> GtkApp::create_window(const WindowConfig& config) {
    GtkShellWindow::Setup setup;
    setup.config = &config;
    setup.context = context_;
    setup.queue = queue_;
    setup.routing = &routing_;
    setup.app = weak_from_this();
    setup.devtools = devtools_;
    setup.automation = automation_;
    setup.icon = host_->context().default_window_icon;
    std::weak_ptr<GtkApp> weak = shared_from_this();
    setup.on_destroyed = [weak](const std::string& label) {
        if (auto self = weak.lock()) self->window_destroyed(label);
    };
    auto window = ZTRY(GtkShellWindow::create(std::move(setup)));
    std::lock_guard lk(mu_);
    windows_[config.label] = std::move(window);
    return ok();
}

void GtkApp::window_destroyed(const std::string& label) {
    // Dropped on a later turn: the window is still inside its own signal handler here.
    (void)queue_->post([self = shared_from_this(), label] {
        bool none_left = false;
        {
            std::lock_guard lk(self->mu_);
            self->windows_.erase(label);
            none_left = self->windows_.empty();
        }
        // Closing the last window ends the program, as GTK programs do by default.
        if (none_left) gtk_main_quit();
    });
}

void GtkApp::loop_ended() {
    queue_->close();
    // The icons go while the loop thread still owns GTK; the application object itself may
    // outlive this in other threads' hands.
    trays_.clear();
}

std::vector<std::shared_ptr<GtkShellWindow>> GtkApp::windows() const {
    std::lock_guard lk(mu_);
    std::vector<std::shared_ptr<GtkShellWindow>> all;
    for (const auto& [label, window] : windows_) all.push_back(window);
    return all;
}

std::shared_ptr<Window> GtkApp::get_window(std::string_view label) {
    std::lock_guard lk(mu_);
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
}

Result<void> GtkApp::run_on_main(MainTask task) {
    return queue_->run_or_post(std::move(task));
}

bool GtkApp::on_main_thread() const {
    return queue_->on_loop_thread();
}

Result<void> GtkApp::emit(std::string_view event, const nlohmann::json& payload) {
    const std::string script = page_ipc::emit_script(event, payload);
    for (const auto& window : windows()) ZTRY(window->eval(script));
    return ok();
}

Result<void> GtkApp::request_exit(int code) {
    return queue_->post([this, code] {
        exit_code_.store(code);
        gtk_main_quit();
    });
}

void GtkApp::exit_now(int code) {
    runtime::end_process(code);
}

// There is no application menu on this platform.
Result<void> GtkApp::remove_app_menu() {
    return ok();
}
Result<void> GtkApp::hide_app_menu() {
    return ok();
}

// The menu widgets are made when the tray is built; items and menus are checked here, so that a
// failure points at the step that caused it.
Result<MenuItem> GtkApp::create_menu_item(std::string id, std::string label, bool enabled) {
    if (id.empty()) return make_error("a menu item needs an id");
    if (!text::is_valid_utf8(label)) return make_error("a menu label must be UTF-8 text");
    return MenuItem{std::move(id), std::move(label), enabled};
}

Result<Menu> GtkApp::create_menu(std::vector<MenuItem> items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (items[i].id == items[j].id)
                return make_error(fmt::format("menu item id `{}` used twice", items[i].id));
    return Menu{std::move(items)};
}

Result<void> GtkApp::build_tray(TraySpec spec) {
    std::weak_ptr<GtkApp> weak = shared_from_this();
    return run_on_main_and_wait<void>(
        shared_from_this(),
        [weak, spec = std::move(spec)](const AppHandle&) mutable -> Result<void> {
            auto self = weak.lock();
            if (!self) return make_error("the application is gone");
            // A tray built again under its id replaces the earlier one.
            std::erase_if(self->trays_, [&](const auto& t) { return t->id() == spec.id; });
            self->trays_.push_back(ZTRY(
                TrayIcon::create(std::move(spec), weak, self->host_->context().config.identifier)));
            return ok();
        });
}

std::optional<RgbaIcon> GtkApp::default_window_icon() const {
    return host_->context().default_window_icon;
}

}  // namespace zemlo::shell::gtk
