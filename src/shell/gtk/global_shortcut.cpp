/*
 * Registers, queries and releases system-wide key combinations through the keybinder library. A
 * call is moved to the loop thread, its shortcut texts are turned into accelerators, and those are
 * the keys of the one table of held grabs. Each table entry owns the record that keybinder passes
 * back on a key press, from which an event goes to the page. An entry therefore exists exactly as
 * long as its grab: it is added after a successful bind and erased after the unbind.
 */
#include "shell/gtk/global_shortcut.h"

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <keybinder.h>

#include "shell/global_shortcut_keys.h"

namespace zemlo::shell::gtk {
namespace {

using Json = nlohmann::json;

// What a key press needs to know. The application is held weakly, so a grab doesn't keep it alive,
// and the text is the page's own spelling, so the page can recognise it in the event.
struct Binding {
    std::weak_ptr<App> app;
    std::string shortcut;
};

void on_pressed(const char*, void* data) {
    const auto* binding = static_cast<const Binding*>(data);
    // A press after the application has gone is dropped.
    if (auto app = binding->app.lock())
        (void)app->emit(kShortcutEvent,
                        Json{{"shortcut", binding->shortcut}, {"state", "Pressed"}});
}

struct Combination {
    std::string shortcut;     // as the page wrote it
    std::string accelerator;  // as the grabber takes it
};

// Takes a list under "shortcuts" or else a single text under "shortcut", which is required only
// when there is no list. All texts are converted before the caller acts on the first, so one bad
// text fails the call with no grab changed.
Result<std::vector<Combination>> read_combinations(std::string_view command,
                                                   const InvokePayload& payload) {
    const ArgReader args(command, payload);
    std::vector<std::string> texts;
    if (auto list = ZTRY(args.optional_text_list("shortcuts"))) {
        texts = std::move(*list);
    } else {
        texts.push_back(ZTRY(args.required_text("shortcut")));
    }
    std::vector<Combination> combinations;
    for (auto& text : texts) {
        std::string accelerator = ZTRY(x11_accelerator(text));
        // The text may be moved away only now, after the conversion above has read it.
        combinations.push_back({std::move(text), std::move(accelerator)});
    }
    return combinations;
}

Error registration_failed(const std::string& shortcut, std::string_view why) {
    return make_error(fmt::format("{} 快捷键注册失败: {}", shortcut, why));
}

class GlobalShortcutService final : public TableService<GlobalShortcutService> {
public:
    std::string_view name() const override { return "global-shortcut"; }

private:
    // Lets the base class reach the private command table and `run`.
    friend TableService;
    // Each gives the compact JSON answer.
    struct Command {
        std::string_view name;
        Result<std::string> (GlobalShortcutService::*body)(const std::string& command,
                                                           const InvokePayload& payload,
                                                           const std::weak_ptr<App>& app);
    };
    static std::span<const Command> commands() {
        using S = GlobalShortcutService;
        static constexpr Command kShortcutCommands[] = {
            {"is_registered", &S::is_registered},
            {"register", &S::take},
            {"unregister", &S::let_go},
        };
        return kShortcutCommands;
    }

    void run(const Command& command, InvokeCall& call, const Scopes&) {
        if (!call.app) {
            call.resolver.reject("the application is gone");
            return;
        }
        // The grabs live on the loop thread; the page's calls already arrive there.
        auto queued = call.app->run_on_main(
            [this, body = command.body, name = std::string(command.name), payload = call.payload,
             resolver = call.resolver, app = std::weak_ptr<App>(call.app)] {
                auto answer = (this->*body)(name, payload, app);
                if (answer.ok()) {
                    resolver.resolve_json(answer.take());
                } else {
                    resolver.reject(answer.error());
                }
            });
        if (!queued.ok()) call.resolver.reject(queued.error());
    }

    // Compares accelerators, so "CmdOrCtrl+K" finds a grab made as "Ctrl+K". It knows this
    // service's grabs only, not those of other programs.
    Result<std::string> is_registered(const std::string& command, const InvokePayload& payload,
                                      const std::weak_ptr<App>&) {
        const ArgReader args(command, payload);
        const std::string accelerator = ZTRY(x11_accelerator(ZTRY(args.required_text("shortcut"))));
        return std::string(held_.contains(accelerator) ? "true" : "false");
    }

    // All or nothing: for "Ctrl+A", "Ctrl+B", "Control+A" the third fails as already held, and the
    // first two are released again. Grabs from earlier calls stay, because they never enter
    // `taken`.
    Result<std::string> take(const std::string& command, const InvokePayload& payload,
                             const std::weak_ptr<App>& app) {
        const auto combinations = ZTRY(read_combinations(command, payload));
        std::vector<std::string> taken;
        for (const auto& c : combinations) {
            auto grabbed = grab(c, app);
            if (!grabbed.ok()) {
                for (const auto& accelerator : taken) release(accelerator);
                return grabbed.take_error();
            }
            taken.push_back(c.accelerator);
        }
        return std::string("null");
    }

    Result<std::string> let_go(const std::string& command, const InvokePayload& payload,
                               const std::weak_ptr<App>&) {
        for (const auto& c : ZTRY(read_combinations(command, payload))) release(c.accelerator);
        return std::string("null");
    }

    Result<void> grab(const Combination& c, const std::weak_ptr<App>& app) {
        if (!keybinder_supported()) return registration_failed(c.shortcut, "需要 X11 显示");
        // Checked before binding, because the table has room for one record per accelerator.
        if (held_.contains(c.accelerator)) return registration_failed(c.shortcut, "已注册");
        auto binding = std::make_unique<Binding>(Binding{app, c.shortcut});
        // Fails when another client of the display holds the combination.
        if (!keybinder_bind(c.accelerator.c_str(), &on_pressed, binding.get()))
            return registration_failed(c.shortcut, "已被占用");
        // Moving the pointer into the table leaves the record at the address keybinder was given.
        // After a failed bind it is freed on return instead.
        held_.emplace(c.accelerator, std::move(binding));
        return ok();
    }

    // Does nothing for a combination that isn't held, so unregistering twice still succeeds.
    void release(const std::string& accelerator) {
        auto it = held_.find(accelerator);
        if (it == held_.end()) return;
        // Unbinds first: erasing frees the record that keybinder would otherwise still pass to
        // `on_pressed`.
        keybinder_unbind(accelerator.c_str(), &on_pressed);
        held_.erase(it);
    }

    // Keyed by accelerator; the grabber holds the pointers while they are here. Loop thread.
    std::map<std::string, std::unique_ptr<Binding>> held_;
};

}  // namespace

std::unique_ptr<Service> make_global_shortcut_service() {
    // Initialises keybinder once, however many services are made. The library requires GTK to be
    // initialised before this.
    static const bool initialised = [] {
        keybinder_init();
        return true;
    }();
    (void)initialised;
    return std::make_unique<GlobalShortcutService>();
}

}  // namespace zemlo::shell::gtk
