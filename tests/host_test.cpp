/*
 * Drives a ShellHost over a headless application: commands go in as a page would send them, and
 * the payload text that comes back is compared. Tests that need nothing special call the fixture's
 * invoke(); the others build their own host from program_spec(), adjust the spec before moving it
 * in, and call compose() before start(). The single-instance tests first call
 * hand_over_to_running_copy(), with a runtime folder of their own and an identifier holding the
 * process id, so a copy already running on the machine plays no part.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "shell/linux/host.h"
#include "support/invoke_fixture.h"
#include "support/scoped_env.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;

// Gives each test a configuration folder named after the process id, so test processes running
// side by side do not share one, and removes it afterwards. The hand-over tests put their runtime
// folder inside it, which is why no clean-up of their own is needed.
class HostTest : public test::InvokeFixture {
protected:
    void SetUp() override {
        config = fs::temp_directory_path() / fmt::format("zemlo-host-{}", ::getpid());
        deps.config_folder = config.string();
        deps.executable = "/usr/bin/zemlo";
    }
    void TearDown() override { fs::remove_all(config); }

    fs::path config;
};

// Every granted command of the desktop services reaches its service (exit ends the loop; it has
// tests of its own).
TEST_F(HostTest, EveryGrantedCommandOfTheDesktopServicesIsTaken) {
    int taken = 0;
    // Goes through the access table rather than a fixed list, so a newly granted command is tried
    // here without an edit, and fails if its service does not know it.
    for (const auto& [key, grants] : host().context().acl.allowed) {
        const bool ours = key.starts_with("plugin:opener|") ||
                          key.starts_with("plugin:autostart|") ||
                          key.starts_with("plugin:process|") || key.starts_with("plugin:menu|");
        if (!ours || key == "plugin:process|exit") continue;
        const auto out = invoke(key);
        // Commands are sent without arguments, so many may well answer with an error; the one
        // thing ruled out is a "not found" answer.
        EXPECT_EQ(out.payload.find("not found"), std::string::npos) << key << ": " << out.payload;
        ++taken;
    }
    // opener 2, autostart 3, process 1 (two granted, less exit) and menu 22, 28 in all. Without
    // this count the loop would pass even if the prefixes matched nothing.
    EXPECT_EQ(taken, 2 + 3 + 1 + 22);
}

// A moved catalogue reaches pages of our own scheme as a quoted string, whatever it holds.
TEST_F(HostTest, AMovedCatalogueIsGivenToThePageAsText) {
    // Builds a new host on each call, so the result follows the environment set at that moment.
    const auto catalogue_scripts = [] {
        std::vector<std::string> found;
        const ShellHost host(program_spec({"zemlo"}));
        for (const auto& s : host.page_scripts())
            if (s.find("__ZEMLO_CATALOG_URL__") != std::string::npos) found.push_back(s);
        return found;
    };
    {
        // Unset explicitly, since the variable may be present in the environment the tests are run
        // from.
        test::ScopedEnv env{{"ZEMLO_CATALOG_URL", std::nullopt}};
        EXPECT_TRUE(catalogue_scripts().empty());
    }
    // The value is awkward on purpose: blanks at both ends, both kinds of quote and a closing
    // script tag. The blanks must be gone in the script and the double quote must come out as \",
    // or the value would end the string literal early.
    test::ScopedEnv env{{"ZEMLO_CATALOG_URL", " http://127.0.0.1:9/c.json?'\"</script>\n "}};
    const auto found = catalogue_scripts();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("location.protocol === 'zemlo:'"), std::string::npos);
    EXPECT_NE(found[0].find(R"({ value: "http://127.0.0.1:9/c.json?'\"</script>" })"),
              std::string::npos)
        << found[0];
}

// The clipboard and global shortcuts belong to the backend: offered when it brings them.
TEST_F(HostTest, BackendServicesAreOfferedOnlyWhenTheBackendBringsThem) {
    // The fixture's host has no clipboard from a backend, so the whole plugin is reported missing,
    // not the command.
    EXPECT_EQ(invoke("plugin:clipboard-manager|read_text").payload,
              "plugin clipboard-manager not found");
    EXPECT_EQ(invoke("plugin:global-shortcut|is_registered", R"({"shortcut":"Alt+Space"})").payload,
              "plugin global-shortcut not found");

    class Clipboard final : public Service {
    public:
        std::string_view name() const override { return "clipboard-manager"; }
        bool handle(std::string_view command, InvokeCall& call, const Scopes&) override {
            // Returning false means the command is not known here; the host then answers for the
            // service with its own "not found" text.
            if (command != "read_text") return false;
            call.resolver.resolve_json(R"("from the backend")");
            return true;
        }
    };
    ShellHost host(program_spec({"zemlo"}));
    // The null factory leaves the second backend service out, while the first is made by the
    // lambda.
    host.compose(app, BackendServices{[] { return std::make_unique<Clipboard>(); }, nullptr}, deps);
    EXPECT_EQ(headless::invoke_and_wait(app, host, "plugin:clipboard-manager|read_text",
                                        InvokePayload(nlohmann::json::object()))
                  .payload,
              R"("from the backend")");
    // The service exists now but declines write_text, so the message names the command instead of
    // the plugin.
    EXPECT_EQ(headless::invoke_and_wait(app, host, "plugin:clipboard-manager|write_text",
                                        InvokePayload(nlohmann::json{{"text", "x"}}))
                  .payload,
              "Command plugin:clipboard-manager|write_text not found");
}

TEST_F(HostTest, StartSendsWindowEventsToThePageThenRunsTheSetupHook) {
    // The setup hook captures nothing and reaches the local vector through this static pointer,
    // which must be set before start() and is cleared at the end because the vector dies with the
    // test.
    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> ops_at_setup;
    seen = &ops_at_setup;
    ShellSpec spec = program_spec({"zemlo"});
    spec.setup = [](const AppHandle& a) {
        *seen = std::static_pointer_cast<headless::HeadlessApp>(a)->operations();
    };
    ShellHost host(std::move(spec));
    host.compose(app, {}, deps);
    host.start(app);
    // The list is a snapshot taken inside the hook: the window's event handler was already
    // attached by then, and nothing else had been done to the window.
    EXPECT_EQ(ops_at_setup, std::vector<std::string>{"main.on_event"});

    WindowEvent moved;
    moved.kind = WindowEventKind::Moved;
    moved.position = {12, 52};
    app->main_window()->fire(moved);
    ASSERT_EQ(app->emitted().size(), 1u);
    EXPECT_EQ(app->emitted()[0].first, "window:moved");
    EXPECT_EQ(app->emitted()[0].second, nlohmann::json({{"x", 12}, {"y", 52}}));
    seen = nullptr;
}

// A launch that hands over in the first moments of the running copy, before its window exists, is
// acknowledged at once and acted on once the window is there; later ones at once.
TEST_F(HostTest, AHandOverBeforeTheWindowExistsWaitsForIt) {
    const fs::path runtime = config / "run";
    fs::create_directories(runtime);
    // The XDG rules want the runtime folder to be open to its owner alone, whatever the umask left
    // on it.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    test::ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.string()}};

    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> handed;
    seen = &handed;
    ShellSpec spec = program_spec({"zemlo"});
    spec.context.config.identifier = fmt::format("com.kavrin.zemlo-tarvo.host{}", ::getpid());
    // The program's own setup would leave its 5 s start-up watchdog logging into a later test.
    spec.setup = nullptr;
    // Copied out here because the spec is moved into the host below, while the later copies still
    // need the same identifier to find it.
    const std::string identifier = spec.context.config.identifier;
    for (auto& plugin : spec.plugins) {
        if (plugin.kind != PluginKind::SingleInstance) continue;
        // Replaces the program's own reaction with one that records the arguments and folder
        // handed over, such as "zemlo --early in /w".
        plugin.on_second_instance = [](const AppHandle&, const std::vector<std::string>& args,
                                       const std::string& cwd) {
            seen->push_back(fmt::format("{} in {}", fmt::join(args, " "), cwd));
        };
    }
    ShellHost host(std::move(spec));
    // False means there was no copy to hand over to, so this host now holds the guard and later
    // launches reach it.
    ASSERT_FALSE(host.hand_over_to_running_copy());

    // Plays a second launch. The HandedOver role shows that it got its acknowledgement, whether or
    // not the host has acted on it yet. A failed ASSERT leaves just this lambda, not the test.
    const auto later_copy = [&](std::string arg) {
        auto later =
            SingleInstance::acquire(identifier, {{"zemlo", std::move(arg)}, "/w"}, nullptr);
        ASSERT_TRUE(later.ok()) << later.error();
        EXPECT_EQ(later.value().role, InstanceRole::HandedOver);
    };
    later_copy("--early");
    host.compose(app, {}, deps);
    // Pumping here gives the early message a chance to be handled too soon, so the empty list
    // below means it was held back.
    app->pump();
    EXPECT_TRUE(handed.empty());

    host.start(app);
    app->pump();
    EXPECT_EQ(handed, std::vector<std::string>{"zemlo --early in /w"});

    later_copy("--late");
    // The window exists now, so this one is acted on without another start(); it arrives from
    // outside the loop, hence the wait for the second entry.
    app->run_until([&] { return handed.size() == 2; });
    EXPECT_EQ(handed.back(), "zemlo --late in /w");
    seen = nullptr;
}

// `zemlo --quit` hands over and ends, whether or not a copy runs, and never holds the guard; the
// running copy quits as the tray's "退出" does.
TEST_F(HostTest, AQuitLaunchEndsTheRunningCopyAndNeverRunsItself) {
    const fs::path runtime = config / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    test::ScopedEnv env{{"XDG_RUNTIME_DIR", runtime.string()}};
    const std::string identifier = fmt::format("com.kavrin.zemlo-tarvo.quit{}", ::getpid());
    // Every launch in this test shares one identifier, so they all compete for the same guard.
    const auto spec_of = [&](std::vector<std::string> argv) {
        ShellSpec spec = program_spec(std::move(argv));
        spec.context.config.identifier = identifier;
        spec.setup = nullptr;
        return spec;
    };
    EXPECT_EQ(spec_of({"zemlo", "--quit"}).launch, Launch::HandOverOnly);
    // The first argument is the program's name and is not read as an option, so "--quit" in that
    // place starts a normal run.
    EXPECT_EQ(spec_of({"--quit"}).launch, Launch::Run);

    // No copy is running yet, and the answer is still true: the caller is to end. Had this launch
    // kept the guard, the normal launch below would have handed over instead of running.
    EXPECT_TRUE(ShellHost(spec_of({"zemlo", "--quit"})).hand_over_to_running_copy());

    ShellHost running(spec_of({"zemlo"}));
    ASSERT_FALSE(running.hand_over_to_running_copy());
    running.compose(app, {}, deps);
    running.start(app);
    EXPECT_TRUE(ShellHost(spec_of({"zemlo", "--quit"})).hand_over_to_running_copy());
    // The condition turns true after 10 s and merely bounds the wait; the loop is expected to end
    // by the quit message, with result 0.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    EXPECT_EQ(app->run_until([&] { return std::chrono::steady_clock::now() > give_up; }), 0);
}

TEST_F(HostTest, TheMenuKeepsWhatThePageSetsWithoutDrawingIt) {
    const auto made = invoke("plugin:menu|new",
                             R"({"kind":"Check","options":{"id":"zemlo-font-md","text":"中"}})");
    ASSERT_TRUE(made.ok) << made.payload;
    // The answer is a pair of the resource number and the item's id. The number is turned back
    // into text and pasted into the arguments of the later calls.
    const auto pair = nlohmann::json::parse(made.payload);
    ASSERT_TRUE(pair.is_array() && pair.size() == 2u) << made.payload;
    EXPECT_EQ(pair[1], "zemlo-font-md");
    const std::string rid = pair[0].dump();

    EXPECT_EQ(invoke("plugin:menu|text", R"({"rid":)" + rid + "}").payload, R"("中")");
    // The new item is a Check without a checked option, and starts unchecked.
    EXPECT_EQ(invoke("plugin:menu|is_checked", R"({"rid":)" + rid + "}").payload, "false");
    EXPECT_EQ(invoke("plugin:menu|set_checked", R"({"rid":)" + rid + R"(,"checked":true})").payload,
              "null");
    EXPECT_EQ(invoke("plugin:menu|is_checked", R"({"rid":)" + rid + "}").payload, "true");
    // The tick is part of the text the page sets; the checked state is kept apart from it.
    EXPECT_EQ(invoke("plugin:menu|set_text", R"({"rid":)" + rid + R"(,"text":"✓ 中"})").payload,
              "null");
    EXPECT_EQ(invoke("plugin:menu|text", R"({"rid":)" + rid + "}").payload, R"("✓ 中")");

    const auto other =
        nlohmann::json::parse(invoke("plugin:menu|new", R"({"kind":"Menu"})").payload);
    EXPECT_NE(other[0], pair[0]);
    EXPECT_EQ(invoke("plugin:menu|set_as_app_menu", R"({"rid":)" + other[0].dump() + "}").payload,
              "null");
    EXPECT_TRUE(app->operations().empty());  // nothing reached the window or the application
}

}  // namespace
}  // namespace zemlo::shell
