/*
 * Answers clipboard calls by moving the work to the loop thread, where GTK has to be used. Each
 * command reads its arguments first, then queues a task that carries its own copy of the resolver,
 * since the task may run after the call has returned. Writing answers inside the task, while
 * reading answers later still, from GTK's callback.
 */
#include "shell/gtk/clipboard.h"

#include <span>

#include <gtk/gtk.h>

#include "core/json.h"

namespace zemlo::shell::gtk {
namespace {

GtkClipboard* clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

// GTK calls this exactly once per request, with null when no text could be had.
void on_text(GtkClipboard*, const gchar* text, gpointer data) {
    // Takes back the resolver that `read_text` allocated for this request, so it is freed on both
    // paths.
    std::unique_ptr<Resolver> resolver(static_cast<Resolver*>(data));
    if (text == nullptr || *text == '\0') {
        resolver->resolve_json("null");
    } else {
        resolver->resolve_json(json::compact(nlohmann::json(text)));
    }
}

class ClipboardService final : public TableService<ClipboardService> {
public:
    std::string_view name() const override { return "clipboard-manager"; }

    // Each answers from the loop thread, once GTK has done the work.
    struct Command {
        std::string_view name;
        void (*body)(const InvokeCall& call);
    };
    // The table is static because the returned span only points at it.
    static std::span<const Command> commands() {
        static constexpr Command kClipboardCommands[] = {
            {"read_text", &ClipboardService::read_text},
            {"write_text", &ClipboardService::write_text},
        };
        return kClipboardCommands;
    }
    void run(const Command& command, InvokeCall& call, const Scopes&) { command.body(call); }

private:
    // Common way to the loop thread. If the application is gone or the task can't be queued, the
    // call is rejected here, so the page's promise doesn't stay open.
    static void on_loop(const InvokeCall& call, MainTask task) {
        if (!call.app) {
            call.resolver.reject("the application is gone");
            return;
        }
        if (auto queued = call.app->run_on_main(std::move(task)); !queued.ok())
            call.resolver.reject(queued.error());
    }

    static void read_text(const InvokeCall& call) {
        // The request returns at once and the text comes later, so the resolver goes onto the
        // heap, and `on_text` becomes its owner.
        on_loop(call, [resolver = call.resolver] {
            gtk_clipboard_request_text(clipboard(), &on_text, new Resolver(resolver));
        });
    }

    static void write_text(const InvokeCall& call) {
        const ArgReader args("write_text", call.payload);
        // A bad argument is rejected before anything is queued, and the clipboard keeps its
        // content.
        auto text = args.required_text("text");
        if (!text.ok()) {
            call.resolver.reject(text.error());
            return;
        }
        on_loop(call, [resolver = call.resolver, text = text.take()] {
            GtkClipboard* board = clipboard();
            // GTK copies the text, so the task's string may go afterwards. The length is passed
            // along, in bytes.
            gtk_clipboard_set_text(board, text.data(), static_cast<gint>(text.size()));
            // Lets a clipboard manager keep the text after the program ends.
            gtk_clipboard_set_can_store(board, nullptr, 0);
            resolver.resolve_json("null");
        });
    }
};

}  // namespace

std::unique_ptr<Service> make_clipboard_service() {
    return std::make_unique<ClipboardService>();
}

}  // namespace zemlo::shell::gtk
