/*
 * Checks the opener, autostart, process and menu commands through the dispatcher without touching
 * the desktop. The fixture registers the services with a launcher, a browser probe and a restart
 * that have no outside effect, and the tests then invoke commands by their full plugin names. One
 * test walks the access list to see that each granted command finds a service; the other follows a
 * menu item through its changes.
 */
#include <unistd.h>

#include <filesystem>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "shell/desktop_services.h"
#include "support/invoke_fixture.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;

// Reports success without starting a process, so commands that launch something can run in a test.
class NoLaunch final : public Launcher {
public:
    Result<void> spawn(const std::vector<std::string>&) override { return ok(); }
};

// Finds no browser by any route: no registry value, no environment value, and every path is
// missing.
class NoBrowsers final : public commands::BrowserProbe {
public:
    std::optional<commands::RegistryValue> read_default_value(commands::RegistryRoot,
                                                              const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> env(const char*) override { return std::nullopt; }
    commands::PathKind path_kind(const std::string&) override {
        return commands::PathKind::Missing;
    }
};

class DesktopServicesTest : public test::InvokeFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder;
        // TearDown deletes it.
        config = fs::temp_directory_path() / fmt::format("zemlo-desktop-{}", ::getpid());
        DesktopServiceDeps deps;
        deps.launcher = std::make_shared<NoLaunch>();
        // A plain pointer: the fixture keeps ownership of the probe.
        deps.browsers = &browsers;
        deps.config_folder = config.string();
        deps.executable = "/usr/bin/zemlo";
        // Returns an error because a real restart would end the test process.
        deps.restart = [] { return Result<void>(make_error("restart failed: test")); };
        register_desktop_services(services, app, std::move(deps));
    }
    void TearDown() override { fs::remove_all(config); }

    NoBrowsers browsers;
    fs::path config;
};

// Every granted command of the four services reaches its service (exit ends the loop; it has
// tests of its own).
TEST_F(DesktopServicesTest, EveryGrantedCommandIsTaken) {
    int taken = 0;
    for (const auto& [key, grants] : acl.allowed) {
        const bool ours = key.starts_with("plugin:opener|") ||
                          key.starts_with("plugin:autostart|") ||
                          key.starts_with("plugin:process|") || key.starts_with("plugin:menu|");
        if (!ours || key == "plugin:process|exit") continue;
        // No arguments are passed, so a command may well fail here. Only a payload with "not
        // found" means that no service took it.
        const auto out = invoke(key);
        EXPECT_EQ(out.payload.find("not found"), std::string::npos) << key << ": " << out.payload;
        ++taken;
    }
    // 28 in all. The total also catches a changed set of grants and prefixes that match nothing.
    EXPECT_EQ(taken, 2 + 3 + 1 + 22);
}

TEST_F(DesktopServicesTest, TheMenuKeepsWhatThePageSetsWithoutDrawingIt) {
    const auto made = invoke("plugin:menu|new",
                             R"({"kind":"Check","options":{"id":"zemlo-font-md","text":"中"}})");
    ASSERT_TRUE(made.ok) << made.payload;
    const auto pair = nlohmann::json::parse(made.payload);
    ASSERT_TRUE(pair.is_array() && pair.size() == 2u) << made.payload;
    EXPECT_EQ(pair[1], "zemlo-font-md");
    // The answer pairs a resource number with the item's id. The number is kept as JSON text so
    // that it can be pasted into the later arguments.
    const std::string rid = pair[0].dump();

    EXPECT_EQ(invoke("plugin:menu|text", R"({"rid":)" + rid + "}").payload, R"("中")");
    // The options above set no checked state, so the item starts unchecked.
    EXPECT_EQ(invoke("plugin:menu|is_checked", R"({"rid":)" + rid + "}").payload, "false");
    EXPECT_EQ(invoke("plugin:menu|set_checked", R"({"rid":)" + rid + R"(,"checked":true})").payload,
              "null");
    EXPECT_EQ(invoke("plugin:menu|is_checked", R"({"rid":)" + rid + "}").payload, "true");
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
