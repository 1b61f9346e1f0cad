/*
 * Checks which commands a page may invoke, against the real authority that
 * build_access_authority() builds rather than a made-up one. The first test pins the table itself;
 * the next two ask check_command_access() about single calls and pass the scopes it returns on to
 * opener_url_allowed(). The last covers the glob matcher alone. A change to the granted commands
 * has to be matched in the counts here.
 */
#include <gtest/gtest.h>

#include "config/capability.h"
#include "shell/gate.h"

namespace zemlo::shell {
namespace {

using config::build_access_authority;

const RequestOrigin kLocal{true, ""};
const RequestOrigin kRemote{false, "https://evil.example/page"};

// The total of 120 counts commands, not grants: a command with two grants is still one key. It
// equals the sum of the per-service table below, so adding a command means raising both numbers.
TEST(Gate, GrantsExactlyTheServiceCommandsOfTheBarWindow) {
    const auto acl = build_access_authority();
    EXPECT_EQ(acl.allowed.size(), 120u);
    EXPECT_TRUE(acl.denied.empty());
    std::map<std::string, int> per_service;
    for (const auto& [key, grants] : acl.allowed) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        // "plugin:" is 7 characters long, so the service name lies between index 7 and the bar: in
        // "plugin:menu|new" the bar is at 11, which gives 4 characters, "menu".
        per_service[key.substr(7, key.find('|') - 7)]++;
        for (const auto& g : grants) {
            EXPECT_TRUE(g.local);
            // The window list is compared whole, so a grant that also named a second window would
            // fail here.
            EXPECT_EQ(g.window_patterns, std::vector<std::string>{"main"});
            EXPECT_TRUE(g.webview_patterns.empty());
        }
    }
    const std::map<std::string, int> expected = {
        {"app", 8},     {"autostart", 3},       {"clipboard-manager", 2},
        {"event", 4},   {"global-shortcut", 3}, {"image", 5},
        {"menu", 22},   {"opener", 2},          {"path", 8},
        {"process", 2}, {"resources", 1},       {"tray", 12},
        {"updater", 4}, {"webview", 4},         {"window", 40}};
    EXPECT_EQ(per_service, expected);
    // Two grants under one key, which the per-service count above sees as a single command.
    EXPECT_EQ(acl.allowed.at("plugin:opener|open_url").size(), 2u);
}

TEST(Gate, RefusesWhatStandsOutsideTheGrant) {
    const auto acl = build_access_authority();
    struct Case {
        std::string command, window;
        RequestOrigin origin;
        bool allowed;
    };
    // A plugin command needs a granted name, the window "main" and a local origin; the refused
    // rows mostly break one of these at a time. Names without the "plugin:" prefix pass from any
    // window listed here, even "other", but a remote origin is refused for them too.
    const std::vector<Case> cases = {
        {"plugin:window|start_dragging", "main", kLocal, true},
        {"plugin:window|set_size", "main", kLocal, true},
        {"plugin:updater|download_and_install", "main", kLocal, true},
        {"plugin:window|close", "main", kLocal, false},
        {"plugin:window|set_always_on_top", "main", kLocal, false},
        {"plugin:window|set_skip_taskbar", "main", kLocal, false},
        {"plugin:window|set_decorations", "main", kLocal, false},
        {"plugin:window|minimize", "main", kLocal, false},
        {"plugin:fs|read_file", "main", kLocal, false},
        {"plugin:window|show", "other", kLocal, false},
        {"plugin:window|show", "main", kRemote, false},
        {"window_ready_show", "main", kLocal, true},  // own commands pass without a lookup
        {"settings_ping", "other", kLocal, true},
        {"window_ready_show", "main", kRemote, false},
        {"settings_ping", "main", kRemote, false},
    };
    for (const auto& c : cases) {
        auto d = check_command_access(acl, c.command, c.window, "main", c.origin);
        EXPECT_EQ(d.allowed, c.allowed) << c.command << " from " << c.window;
        if (!c.allowed) {
            // The refusal names the full command, for example "Command plugin:window|close not
            // allowed by ACL", and reads the same whether the name, the window or the origin was
            // at fault.
            EXPECT_EQ(d.refusal, "Command " + c.command + " not allowed by ACL");
        }
    }
}

TEST(Gate, OpenerScopesLimitUrlsAndNamedApplications) {
    const auto acl = build_access_authority();
    auto d = check_command_access(acl, "plugin:opener|open_url", "main", "main", kLocal);
    ASSERT_TRUE(d.allowed);
    ASSERT_EQ(d.scopes.size(), 2u);  // command scope 1, then the opener's global scope
    struct Case {
        std::string url;
        bool with_app, allowed;
    };
    // Naming an application narrows what may be opened: http and https pass with or without one,
    // mailto and tel just without. Other schemes, the program's own included, are refused either
    // way.
    const std::vector<Case> cases = {
        {"https://example.com/a", true, true},
        {"http://example.com", true, true},
        {"https://example.com", false, true},
        {"mailto:me@example.com", false, true},
        {"tel:+8610", false, true},
        {"mailto:me@example.com", true, false},
        {"tel:+8610", true, false},
        {"file:///etc/passwd", false, false},
        {"file:///etc/passwd", true, false},
        {"javascript:alert(1)", false, false},
        {"zemlo://localhost/index.html", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opener_url_allowed(d.scopes, c.url, c.with_app), c.allowed)
            << c.url << " app=" << c.with_app;

    // Other services carry no scope.
    EXPECT_TRUE(
        check_command_access(acl, "plugin:window|show", "main", "main", kLocal).scopes.empty());
}

TEST(Gate, GlobMatching) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // A pattern must cover the whole text and case counts. "*" also runs across "/" and "?", and
    // may occur more than once: in "a*b*c" against "aXXbYYc" the first takes "XX" and the second
    // "YY". "?" stands for one character, and an empty pattern matches just an empty text.
    const Case cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "Main", false},
        {"https://*", "https://a/b?c", true},
        {"https://*", "http://a", false},
        {"a*b*c", "aXXbYYc", true},
        {"m?in", "main", true},
        // A `*` in the text is just a character to a wildcard.
        {"*", "*a", true},
        {"*b", "**b", true},
        {"a*", "a*", true},
        {"*c", "*a", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace zemlo::shell
