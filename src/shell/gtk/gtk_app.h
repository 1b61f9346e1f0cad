#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/gtk/gtk_window.h"
#include "shell/gtk/main_queue.h"
#include "shell/gtk/page_view.h"
#include "shell/gtk/tray.h"
#include "shell/linux/host.h"

namespace zemlo::shell::gtk {

class GtkApp final : public App, public std::enable_shared_from_this<GtkApp> {
public:
    // After gtk_init, on the thread that will run the loop: the application with the host's
    // services and GTK's clipboard and global shortcuts.
    static Result<std::shared_ptr<GtkApp>> create(std::shared_ptr<ShellHost> host);

    GtkApp(const GtkApp&) = delete;
    GtkApp& operator=(const GtkApp&) = delete;

    // Loop thread, first turn: the configured windows, then the host starts the program. A window
    // that cannot be created is an error for the caller to treat as fatal.
    Result<void> start();
    // The loop has ended (loop thread): queued tasks are dropped, later ones refused, and the
    // tray icons removed.
    void loop_ended();
    // Queued for a later turn, also when called on the loop thread.
    Result<void> post(MainTask task) { return queue_->post(std::move(task)); }
    int exit_code() const { return exit_code_.load(); }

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

private:
    explicit GtkApp(std::shared_ptr<ShellHost> host);
    Result<void> create_window(const WindowConfig& config);
    void window_destroyed(const std::string& label);
    std::vector<std::shared_ptr<GtkShellWindow>> windows() const;

    std::shared_ptr<ShellHost> host_;
    bool automation_ = false;
    bool devtools_ = false;
    std::shared_ptr<MainQueue> queue_;
    PageRouting routing_;
    WebKitWebContext* context_ = nullptr;
    std::atomic<int> exit_code_{0};

    mutable std::mutex mu_;
    std::map<std::string, std::shared_ptr<GtkShellWindow>, std::less<>> windows_;

    std::vector<std::unique_ptr<TrayIcon>> trays_;  // loop thread
};

}  // namespace zemlo::shell::gtk
