/*
 * Drives the shell's window, app and event commands the way a page does: a command name and JSON
 * text go in through invoke, and a success flag with a JSON or error text comes back. The effects
 * are then read from the fixture's app, either as the main window's state, as recorded operations
 * or as emitted events. The window state holds logical units, while the position and size queries
 * answer in physical pixels, so the scale factor links the two and is set before the commands that
 * convert.
 */
#include <gtest/gtest.h>

#include "shell/services.h"
#include "support/invoke_fixture.h"

namespace zemlo::shell {
namespace {

using headless::WindowState;

// The helpers work on the main window of the app that the fixture supplies. Tests read the state
// again after a command, because state() returns a snapshot that does not follow later changes.
class CoreServices : public test::InvokeFixture {
protected:
    WindowState state() { return app->main_window()->state(); }
    void set_scale(double scale) {
        // Reads the whole state, changes one field and writes it back, since set_state takes a
        // complete state. Starting from an empty one would reset the size, position and limits
        // along with the scale.
        auto s = state();
        s.scale_factor = scale;
        app->main_window()->set_state(s);
    }
};

TEST_F(CoreServices, SizeAndPositionArriveInEveryShapeThePageMaySend) {
    set_scale(2.0);
    struct Case {
        std::string command, args;
        double a, b;  // expected logical width/height or x/y
    };
    // The untagged shapes count as logical, so 600 stays 600 even at scale 2. Only the Physical
    // tag divides by the scale: 932 by 152 becomes 466 by 76, and x 200, y 100 becomes 100, 50.
    // The label may be left out, and the main window is then meant. Negative positions are valid
    // and are kept as given.
    const std::vector<Case> cases = {
        {"set_size", R"({"label":"main","width":600,"height":300})", 600, 300},
        {"set_size", R"({"value":{"width":500,"height":200}})", 500, 200},
        {"set_size", R"({"value":{"Logical":{"width":466.5,"height":76}}})", 466.5, 76},
        {"set_size", R"({"value":{"Physical":{"width":932,"height":152}}})", 466, 76},
        {"set_position", R"({"label":"main","x":-10000,"y":-10000})", -10000, -10000},
        {"set_position", R"({"value":{"Logical":{"x":12,"y":34}}})", 12, 34},
        {"set_position", R"({"value":{"Physical":{"x":200,"y":100}}})", 100, 50},
    };
    // The cases share one window, so each changes what the previous one left. Neighbouring cases
    // of the same command expect different numbers, which makes a command that did nothing show
    // up.
    for (const auto& c : cases) {
        const auto out = invoke("plugin:window|" + c.command, c.args);
        ASSERT_TRUE(out.ok) << c.args << ": " << out.payload;
        // A command without a result still answers with JSON, so the page receives null and not an
        // empty text.
        EXPECT_EQ(out.payload, "null");
        const auto s = state();
        if (c.command == "set_size") {
            EXPECT_EQ(s.size.width, c.a) << c.args;
            EXPECT_EQ(s.size.height, c.b) << c.args;
        } else {
            EXPECT_EQ(s.position.x, c.a) << c.args;
            EXPECT_EQ(s.position.y, c.b) << c.args;
        }
    }
}

TEST_F(CoreServices, SizeLimitsAndShownAreaAreSetAndRemoved) {
    ASSERT_TRUE(
        invoke("plugin:window|set_min_size", R"({"value":{"Logical":{"width":466,"height":248}}})")
            .ok);
    // The limits accept the flat shape as well as the wrapped one used for the minimum size above.
    ASSERT_TRUE(invoke("plugin:window|set_max_size", R"({"width":1200,"height":900})").ok);
    ASSERT_TRUE(invoke("plugin:window|set_shown_area", R"({"width":466,"height":76})").ok);
    // The three limits are optional values and are dereferenced below, so a missing one has to end
    // the test here.
    ASSERT_TRUE(state().min_size && state().max_size && state().shown_area);
    EXPECT_EQ(state().min_size->height, 248);
    EXPECT_EQ(state().max_size->width, 1200);
    EXPECT_EQ(state().shown_area->height, 76);
    // A limit is removed in three ways: by a null value, by a call that has only a label, and by
    // an empty object. Each counts as success. This differs from set_size, where a missing value
    // is an error.
    ASSERT_TRUE(invoke("plugin:window|set_max_size", R"({"value":null})").ok);
    ASSERT_TRUE(invoke("plugin:window|set_min_size", R"({"label":"main"})").ok);
    ASSERT_TRUE(invoke("plugin:window|set_shown_area", R"({})").ok);
    EXPECT_FALSE(state().min_size);
    EXPECT_FALSE(state().max_size);
    EXPECT_FALSE(state().shown_area);
    ASSERT_TRUE(invoke("plugin:window|set_resizable", R"({"value":false})").ok);
    EXPECT_FALSE(state().resizable);
}

TEST_F(CoreServices, QueriesAnswerInPhysicalPixels) {
    auto s = state();
    // The monitor's numbers are already physical and reach the page unchanged: its x of 1920 stays
    // 1920 although the scale is 2. The fields are its name, position, size, work area position,
    // work area size and scale, in that order.
    s.monitor = Monitor{"DP-1", {1920, 0}, {3840, 2160}, {1920, 40}, {3840, 2080}, 2.0};
    s.scale_factor = 2.0;
    // A logical position, so the query below multiplies it by the scale: 10, 20 is answered as 20,
    // 40.
    s.position = {10, 20};
    app->main_window()->set_state(s);
    EXPECT_EQ(invoke("plugin:window|current_monitor").payload,
              R"({"name":"DP-1","position":{"x":1920,"y":0},"size":{"width":3840,"height":2160},)"
              R"("workArea":{"position":{"x":1920,"y":40},"size":{"width":3840,"height":2080}},)"
              R"("scaleFactor":2.0})");
    EXPECT_EQ(invoke("plugin:window|outer_position").payload, R"({"x":20,"y":40})");
    // The size was not set here, so this rests on the fixture's initial 466 by 76 logical size,
    // doubled by the scale.
    EXPECT_EQ(invoke("plugin:window|inner_size").payload, R"({"width":932,"height":152})");
    // The scale keeps its decimal part in the JSON text even when it is a whole number.
    EXPECT_EQ(invoke("plugin:window|scale_factor").payload, "2.0");
    EXPECT_EQ(invoke("plugin:window|is_visible").payload, "false");

    // A window that is on no monitor is a normal answer, null with success, and not a refusal.
    s.monitor.reset();
    app->main_window()->set_state(s);
    const auto none = invoke("plugin:window|current_monitor");
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.payload, "null");
}

TEST_F(CoreServices, ResizeDragNamesItsEdge) {
    ASSERT_TRUE(
        invoke("plugin:window|start_resize_dragging", R"({"label":"main","value":"SouthEast"})")
            .ok);
    ASSERT_TRUE(invoke("plugin:window|start_dragging").ok);
    // The app records window calls as text, with the window's label in front. The direction is
    // recorded as the enum's integer, so the expected text is built from the enum and holds if its
    // values are renumbered.
    const auto ops = app->operations();
    EXPECT_NE(std::find(ops.begin(), ops.end(),
                        "main.start_resize_dragging(" +
                            std::to_string(int(ResizeDirection::SouthEast)) + ")"),
              ops.end());
    EXPECT_NE(std::find(ops.begin(), ops.end(), "main.start_dragging"), ops.end());
}

TEST_F(CoreServices, RefusalsReachThePageAsText) {
    // Makes the window operation itself fail, so that one case covers an error from below the
    // argument checks. Its text must reach the page without any prefix.
    app->faults().fail("set_focus", "the window manager said no");
    struct Case {
        std::string command, args, error;
    };
    // The argument named in the error depends on the shape that was recognised. With a flat width
    // present, the missing height is named; with neither width nor value, value is named. A
    // command that does not exist and one that the access list forbids give different texts, and
    // the page sees both word for word.
    const std::vector<Case> cases = {
        {"plugin:window|set_size", R"({"width":5})",
         "invalid args `height` for command `set_size`: command set_size missing required key "
         "height"},
        {"plugin:window|set_size", R"({"value":"big"})",
         "invalid args `value` for command `set_size`: invalid type: string \"big\", expected a "
         "map"},
        {"plugin:window|set_size", R"({"value":{"Logical":{"width":1}}})",
         "invalid args `value` for command `set_size`: missing field `height`"},
        {"plugin:window|set_size", "{}",
         "invalid args `value` for command `set_size`: command set_size missing required key "
         "value"},
        {"plugin:window|set_position", R"({"x":"1","y":2})",
         "invalid args `x` for command `set_position`: invalid type: string \"1\", expected f64"},
        {"plugin:window|start_resize_dragging", R"({"value":"Up"})",
         "invalid args `value` for command `start_resize_dragging`: unknown variant `Up`, expected "
         "one of East, "
         "North, NorthEast, NorthWest, South, SouthEast, SouthWest, West"},
        {"plugin:window|set_resizable", "{}",
         "invalid args `value` for command `set_resizable`: command set_resizable missing required "
         "key value"},
        {"plugin:window|show", R"({"label":"other"})", "window not found: other"},
        {"plugin:window|set_focus", "{}", "the window manager said no"},
        {"plugin:window|theme", "{}", "Command plugin:window|theme not found"},
        {"plugin:window|set_always_on_top", R"({"value":true})",
         "Command plugin:window|set_always_on_top not allowed by ACL"},
        {"plugin:event|listen", R"({"event":"x"})", "Command plugin:event|listen not found"},
        {"plugin:event|emit", "{}",
         "invalid args `event` for command `emit`: command emit missing required key event"},
    };
    for (const auto& c : cases) {
        const auto out = invoke(c.command, c.args);
        EXPECT_FALSE(out.ok) << c.command << " " << c.args;
        EXPECT_EQ(out.payload, c.error) << c.command << " " << c.args;
    }
    // A call with a bytes body has no keys to look up. The error names label, which shows that it
    // is read before the size, although a JSON call may omit it.
    const auto bytes = invoke_bytes("plugin:window|set_size");
    EXPECT_FALSE(bytes.ok);
    EXPECT_EQ(
        bytes.payload,
        "invalid args `label` for command `set_size`: command set_size expected a value for key "
        "label but the IPC call used a bytes payload");
    // The refused show named another window, so the main one must still be hidden.
    EXPECT_FALSE(state().visible);
}

TEST_F(CoreServices, AppServiceTellsWhoWeAre) {
    // The payloads are JSON, so a text answer arrives with its quotes.
    EXPECT_EQ(invoke("plugin:app|version").payload, "\"0.2.6\"");
    EXPECT_EQ(invoke("plugin:app|name").payload, "\"Zemlo\"");
    EXPECT_EQ(invoke("plugin:app|identifier").payload, "\"com.kavrin.zemlo-tarvo\"");
    EXPECT_EQ(invoke("plugin:app|shell_version").payload, "\"" + std::string(kShellVersion) + "\"");
}

TEST_F(CoreServices, PageEventsGoToEveryListener) {
    ASSERT_TRUE(
        invoke("plugin:event|emit", R"({"event":"zemlo-focus-chat","payload":{"from":"page"}})")
            .ok);
    // This call leaves out the payload, which must arrive as null and not stop the event.
    ASSERT_TRUE(invoke("plugin:event|emit_to", R"({"target":"main","event":"tts:ready"})").ok);
    // The record keeps the name and payload of each event in the order of sending, whether it came
    // from emit or emit_to.
    const auto sent = app->emitted();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "zemlo-focus-chat");
    EXPECT_EQ(sent[0].second, nlohmann::json({{"from", "page"}}));
    EXPECT_EQ(sent[1].first, "tts:ready");
    EXPECT_TRUE(sent[1].second.is_null());
}

TEST_F(CoreServices, WindowEventsReachThePage) {
    // Forwarding has to be set up before the events are fired, since it is what turns them into
    // page events.
    ASSERT_TRUE(forward_window_events(app, *app->main_window()).ok());
    WindowEvent resized;
    resized.kind = WindowEventKind::Resized;
    resized.size = {932, 152};
    WindowEvent blur;
    blur.kind = WindowEventKind::Focused;
    blur.focused = false;
    app->main_window()->fire(resized);
    app->main_window()->fire(blur);
    const auto sent = app->emitted();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "window:resized");
    EXPECT_EQ(sent[0].second, nlohmann::json({{"width", 932}, {"height", 152}}));
    // Focus changes are one kind of window event, and the flag picks the page's event name: false
    // becomes window:blur.
    EXPECT_EQ(sent[1].first, "window:blur");
}

}  // namespace
}  // namespace zemlo::shell
