/*
 * Answers the page's window, event and app commands, and passes native window events on to the
 * page. Each service is a table of rows plus a run() that TableService::handle calls with the row
 * whose name matched. run() gets an Answer from the row and settles the call before it returns.
 * Failures travel up as Result values through ZTRY, which leaves the enclosing function on an
 * error, so a bad argument ends a command before the window is changed.
 */
#include "shell/services.h"

#include <array>
#include <cmath>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "core/args.h"
#include "core/json.h"

namespace zemlo::shell {
namespace {

using Json = nlohmann::json;
using nlohmann::ordered_json;

// ---- window ------------------------------------------------------------------------------

// Arguments of "plugin:window|<command>". `label` names the window (the calling window when
// absent). A size or position is given either at the top level ({width, height} / {x, y}, logical
// pixels) or as `value`: plain ({width, height}), or tagged {"Logical": {...}} or
// {"Physical": {...}} (physical pixels, converted with the window's scale factor).
//   set_size, set_position              a size / a position, required
//   set_min_size, set_max_size          a size; absent or null removes the limit
//   set_shown_area                      a size; absent or null shows the whole window
//   set_resizable                       {value: bool}
//   start_resize_dragging               {value: "East" | "North" | "NorthEast" | ... | "West"}

struct Pair {
    // Width and height, or x and y, depending on the member names given to read_pair.
    double first = 0;
    double second = 0;
    // True while the numbers are still physical pixels; to_logical clears it.
    bool physical = false;
};

Result<double> read_number(const ArgReader& args, std::string_view arg, const Json& value) {
    auto number = json::read_f64(value);
    if (!number.ok()) return args.fail(arg, number.error());
    // Refusing infinities and NaN here keeps them out of the scale division and the window calls.
    if (!std::isfinite(number.value())) return args.fail(arg, "not a finite number");
    return number.value();
}

Result<double> read_member(const ArgReader& args, std::string_view arg, const Json& object,
                           const char* member) {
    const auto it = object.find(member);
    // Null counts as missing: {"width":null,"height":5} fails with "missing field `width`".
    if (it == object.end() || it->is_null())
        return args.fail(arg, fmt::format("missing field `{}`", member));
    return read_number(args, arg, *it);
}

// Reads the two numbers named `a` and `b`. The top level is tried first, and `value` is looked at
// just when neither name is there. An empty optional means that no pair was given at all; whether
// that is an error is left to the caller, while a half-given or mistyped pair fails here.
Result<std::optional<Pair>> read_pair(const ArgReader& args, std::string_view command,
                                      const char* a, const char* b) {
    auto top_a = ZTRY(args.optional_json(a));
    auto top_b = ZTRY(args.optional_json(b));
    if (top_a || top_b) {
        // Names the absent half, and has a meaning just when exactly one is there: {width: 800}
        // alone reports `height`.
        const char* missing = top_a ? b : a;
        if (!top_a || !top_b)
            return args.fail(missing,
                             fmt::format("command {} missing required key {}", command, missing));
        // `physical` keeps its default of false, as top-level numbers are logical pixels.
        return std::optional<Pair>(
            Pair{ZTRY(read_number(args, a, *top_a)), ZTRY(read_number(args, b, *top_b))});
    }
    auto value = ZTRY(args.optional_json("value"));
    if (!value) return std::optional<Pair>();
    if (!value->is_object())
        return args.fail("value", json::invalid_type(*value, json::kExpectMap).text);
    Pair p;
    // Stays on `value` itself for the plain form and moves one level down for a tagged one.
    // {"Physical":{"width":1600,"height":1200}} ends as 1600, 1200 with `physical` set. If both
    // tags are present, "Logical" wins.
    const Json* inner = &*value;
    if (auto logical = value->find("Logical"); logical != value->end()) {
        inner = &*logical;
    } else if (auto physical = value->find("Physical"); physical != value->end()) {
        inner = &*physical;
        p.physical = true;
    }
    // Needed for the tagged forms: find() on a non-object finds nothing, so {"Logical":5} would
    // otherwise be reported as a missing field instead of a wrong type.
    if (!inner->is_object())
        return args.fail("value", json::invalid_type(*inner, json::kExpectMap).text);
    p.first = ZTRY(read_member(args, "value", *inner, a));
    p.second = ZTRY(read_member(args, "value", *inner, b));
    return std::optional<Pair>(p);
}

// For commands that cannot do without a pair: turns read_pair's empty result into an error that
// names `value`.
Result<Pair> required_pair(const ArgReader& args, std::string_view command, const char* a,
                           const char* b) {
    auto pair = ZTRY(read_pair(args, command, a, b));
    if (!pair)
        return args.fail("value", fmt::format("command {} missing required key value", command));
    return *pair;
}

Result<Pair> to_logical(Window& w, Pair p) {
    // Logical pairs return before the scale factor is asked for, so they cannot fail on it.
    if (!p.physical) return p;
    const double scale = ZTRY(w.scale_factor());
    // Physical 1600 x 1200 at scale 2 becomes 800 x 600. With a scale of zero or below the numbers
    // pass through undivided, which avoids infinite or negated sizes.
    if (scale > 0) {
        p.first /= scale;
        p.second /= scale;
    }
    p.physical = false;
    return p;
}

Result<std::optional<LogicalSize>> optional_size(Window& w, const ArgReader& args,
                                                 std::string_view command) {
    auto pair = ZTRY(read_pair(args, command, "width", "height"));
    // No size given is passed on as an empty optional, without asking the window for its scale
    // factor.
    if (!pair) return std::optional<LogicalSize>();
    const Pair p = ZTRY(to_logical(w, *pair));
    return std::optional<LogicalSize>(LogicalSize{p.first, p.second});
}

ordered_json position_json(PhysicalPosition p) {
    return ordered_json{{"x", p.x}, {"y", p.y}};
}
ordered_json size_json(PhysicalSize s) {
    return ordered_json{{"width", s.width}, {"height", s.height}};
}

ordered_json monitor_json(const Monitor& m) {
    // ordered_json writes its members in the order they are added, so the order of these lines is
    // the order in the answer.
    ordered_json j;
    j["name"] = m.name;
    j["position"] = position_json(m.position);
    j["size"] = size_json(m.size);
    j["workArea"] = ordered_json{{"position", position_json(m.work_area_position)},
                                 {"size", size_json(m.work_area_size)}};
    j["scaleFactor"] = m.scale_factor;
    return j;
}

// Names are matched exactly, including case. The error text in read_direction lists the same eight
// names by hand, so a change here needs the same change there.
constexpr std::array<std::pair<std::string_view, ResizeDirection>, 8> kDirections = {{
    {"East", ResizeDirection::East},
    {"North", ResizeDirection::North},
    {"NorthEast", ResizeDirection::NorthEast},
    {"NorthWest", ResizeDirection::NorthWest},
    {"South", ResizeDirection::South},
    {"SouthEast", ResizeDirection::SouthEast},
    {"SouthWest", ResizeDirection::SouthWest},
    {"West", ResizeDirection::West},
}};

Result<ResizeDirection> read_direction(const ArgReader& args, std::string_view command) {
    auto text = ZTRY(args.optional_text("value"));
    if (!text)
        return args.fail("value", fmt::format("command {} missing required key value", command));
    for (const auto& [name, direction] : kDirections)
        if (name == *text) return direction;
    return args.fail("value",
                     fmt::format("unknown variant `{}`, expected one of East, North, NorthEast, "
                                 "NorthWest, South, SouthEast, SouthWest, West",
                                 *text));
}

struct WindowCommand {
    // Serves as the lookup key and also as the command name in the argument errors.
    std::string_view name;
    // A plain function pointer, so the lambdas in the table cannot capture and must get everything
    // through these parameters.
    Answer (*body)(Window& w, const ArgReader& args, std::string_view command);
};

// handle() searches from the top and takes the first row with an equal name. Rows that change the
// window go through done() and answer null on success; the others answer with the value read.
// Bodies that use ZTRY or return bare JSON spell out `-> Answer`, so that errors and values
// convert to one type.
constexpr WindowCommand kWindowCommands[] = {
    {"show", [](Window& w, const ArgReader&, std::string_view) { return done(w.show()); }},
    {"hide", [](Window& w, const ArgReader&, std::string_view) { return done(w.hide()); }},
    {"unminimize",
     [](Window& w, const ArgReader&, std::string_view) { return done(w.unminimize()); }},
    {"set_focus",
     [](Window& w, const ArgReader&, std::string_view) { return done(w.set_focus()); }},
    {"start_dragging",
     [](Window& w, const ArgReader&, std::string_view) { return done(w.start_dragging()); }},
    {"set_size",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         // Works from the inside out: the pair is read, then converted, then applied, and an error
         // at one step skips the later ones.
         const Pair p = ZTRY(to_logical(w, ZTRY(required_pair(args, command, "width", "height"))));
         return done(w.set_size(LogicalSize{p.first, p.second}));
     }},
    {"set_position",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         // The division uses the window's scale factor at the time of the call: physical 300, 150
         // at scale 1.5 is sent as 200, 100.
         const Pair p = ZTRY(to_logical(w, ZTRY(required_pair(args, command, "x", "y"))));
         return done(w.set_position(LogicalPosition{p.first, p.second}));
     }},
    {"set_min_size",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         // The empty optional goes to the setter as it is; that is how a limit is removed, so it
         // must not be replaced by a zero size.
         return done(w.set_min_size(ZTRY(optional_size(w, args, command))));
     }},
    {"set_max_size",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         return done(w.set_max_size(ZTRY(optional_size(w, args, command))));
     }},
    {"set_shown_area",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         return done(w.set_shown_area(ZTRY(optional_size(w, args, command))));
     }},
    {"set_resizable",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         // Unlike a size limit, an absent flag has no meaning of its own and is refused.
         auto value = ZTRY(args.optional_bool("value"));
         if (!value)
             return args.fail("value",
                              fmt::format("command {} missing required key value", command));
         return done(w.set_resizable(*value));
     }},
    {"start_resize_dragging",
     [](Window& w, const ArgReader& args, std::string_view command) -> Answer {
         // The direction is read first, so an unknown name starts no drag.
         return done(w.start_resize_dragging(ZTRY(read_direction(args, command))));
     }},
    {"scale_factor",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return ordered_json(ZTRY(w.scale_factor()));
     }},
    {"outer_position",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return position_json(ZTRY(w.outer_position()));
     }},
    {"inner_position",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return position_json(ZTRY(w.inner_position()));
     }},
    {"outer_size",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return size_json(ZTRY(w.outer_size()));
     }},
    {"inner_size",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return size_json(ZTRY(w.inner_size()));
     }},
    {"current_monitor",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         const auto monitor = ZTRY(w.current_monitor());
         // Having no current monitor is a normal answer, null, and not an error.
         return monitor ? monitor_json(*monitor) : ordered_json();
     }},
    {"is_visible",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return ordered_json(ZTRY(w.is_visible()));
     }},
    {"is_focused",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return ordered_json(ZTRY(w.is_focused()));
     }},
    {"is_minimized",
     [](Window& w, const ArgReader&, std::string_view) -> Answer {
         return ordered_json(ZTRY(w.is_minimized()));
     }},
};

class WindowService final : public TableService<WindowService> {
public:
    std::string_view name() const override { return "window"; }

    // This and run() are public because the TableService base calls them from outside the class.
    static std::span<const WindowCommand> commands() { return kWindowCommands; }

    void run(const WindowCommand& entry, InvokeCall& call, const Scopes&) {
        // on_window returns on several paths, including the early exits of ZTRY; settling the call
        // here, once, covers them all.
        answer(call, on_window(entry, call));
    }

private:
    static Answer on_window(const WindowCommand& entry, const InvokeCall& call) {
        const ArgReader args(entry.name, call.payload);
        // Without a label the command acts on the window the call came from; with one, a page may
        // name another window.
        const auto label = ZTRY(args.optional_text("label")).value_or(call.window_label);
        // A call without an application ends in the same "window not found" error as an unknown
        // label.
        auto window = call.app ? call.app->get_window(label) : nullptr;
        if (!window) return make_error(fmt::format("window not found: {}", label));
        return entry.body(*window, args, entry.name);
    }
};

// ---- event -------------------------------------------------------------------------------

// Listening happens inside the page; the native side only carries page-emitted events to every
// listener: emit {event, payload?} and emit_to {target, event, payload?} (one webview: the same).
Answer emit_to_every_listener(const InvokeCall& call, const ArgReader& args) {
    const auto event = ZTRY(args.required_text("event"));
    // A missing payload is sent to the listeners as null. The `target` of emit_to is not read,
    // which is why both rows can share this function.
    const auto payload = ZTRY(args.optional_json("payload")).value_or(Json());
    // Checked after the arguments, so a missing `event` is reported first.
    if (!call.app) return make_error("the application is gone");
    return done(call.app->emit(event, payload));
}

struct EventCommand {
    std::string_view name;
    Answer (*body)(const InvokeCall& call, const ArgReader& args);
};

constexpr EventCommand kEventCommands[] = {
    {"emit", &emit_to_every_listener},
    {"emit_to", &emit_to_every_listener},
};

class EventService final : public TableService<EventService> {
public:
    std::string_view name() const override { return "event"; }

    static std::span<const EventCommand> commands() { return kEventCommands; }

    void run(const EventCommand& entry, InvokeCall& call, const Scopes&) {
        // The ArgReader is a temporary that lives until this statement ends, so a body must not
        // keep a reference to it.
        answer(call, entry.body(call, ArgReader(entry.name, call.payload)));
    }
};

// ---- app ---------------------------------------------------------------------------------

struct AppFacts {
    // AppService fills these by position, so their order must match its initializer. The strings
    // are owned copies, and the service does not need the context after construction.
    std::string version, name, identifier, shell_version;
};

struct AppCommand {
    std::string_view name;
    // Points to the member of AppFacts that the row answers with, so a new fact needs a field, an
    // initializer and a row, but no new code in run().
    std::string AppFacts::*fact;
};

constexpr AppCommand kAppCommands[] = {
    {"version", &AppFacts::version},
    {"name", &AppFacts::name},
    {"identifier", &AppFacts::identifier},
    {"shell_version", &AppFacts::shell_version},
};

class AppService final : public TableService<AppService> {
public:
    explicit AppService(const AppContext& context)
        : facts_{context.package.version.text, context.config.product_name,
                 context.config.identifier, kShellVersion} {}

    std::string_view name() const override { return "app"; }

    static std::span<const AppCommand> commands() { return kAppCommands; }

    void run(const AppCommand& entry, InvokeCall& call, const Scopes&) {
        // For the row "version" this reads facts_.version; there are no arguments to check, so
        // this step has no error path.
        answer(call, ordered_json(facts_.*entry.fact));
    }

private:
    AppFacts facts_;
};

// `focused` matters for the Focused kind alone, which splits into two page events; the other kinds
// ignore it.
const char* event_name(WindowEventKind kind, bool focused) {
    switch (kind) {
        case WindowEventKind::Focused:
            return focused ? "window:focus" : "window:blur";
        case WindowEventKind::Resized:
            return "window:resized";
        case WindowEventKind::Moved:
            return "window:moved";
        case WindowEventKind::ScaleFactorChanged:
            return "window:scale-changed";
        case WindowEventKind::CloseRequested:
            return "window:close-requested";
        case WindowEventKind::Destroyed:
            return "window:destroyed";
    }
    // Reached just for a value outside the listed kinds. The switch has no default, so a compiler
    // that checks enum switches can point out a kind left without a name.
    return "window:unknown";
}

}  // namespace

// `context` is read only while AppService is being built; the registry owns the three services
// afterwards.
void register_core_services(ServiceRegistry& registry, const AppContext& context) {
    // The services reach the application through each call's own handle, so they keep none.
    registry.add(std::make_unique<WindowService>());
    registry.add(std::make_unique<EventService>());
    registry.add(std::make_unique<AppService>(context));
}

Result<void> forward_window_events(const AppHandle& app, Window& window) {
    // The window holds on to the callback, and a strong handle inside it would keep the
    // application alive for as long as the callback exists.
    std::weak_ptr<App> weak = app;
    return window.on_event([weak](const WindowEvent& e) {
        // Events that arrive after the application is gone are dropped; otherwise the locked
        // handle keeps it alive until the emit returns.
        auto app = weak.lock();
        if (!app) return;
        // Stays null for kinds that carry no data, such as focus changes and close requests.
        Json payload;
        switch (e.kind) {
            case WindowEventKind::Resized:
                // A list of name-value pairs becomes a JSON object: a resize to 800 x 600 is sent
                // as {"width":800,"height":600}.
                payload = {{"width", e.size.width}, {"height", e.size.height}};
                break;
            case WindowEventKind::Moved:
                payload = {{"x", e.position.x}, {"y", e.position.y}};
                break;
            case WindowEventKind::ScaleFactorChanged:
                payload = {{"scaleFactor", e.scale_factor}};
                break;
            default:
                break;
        }
        (void)app->emit(event_name(e.kind, e.focused), payload);
    });
}

}  // namespace zemlo::shell
