/*
 * Tests the search for installed Windows browsers without touching a real machine. FakeProbe
 * answers registry, environment and path questions from tables that each test fills, and anything
 * not in a table counts as absent. The lookup tries the registry first and then folders named by
 * environment variables, and the list is given out as JSON in the order of the known browsers.
 */
#include <map>

#include <gtest/gtest.h>

#include "shell/browsers.h"

namespace zemlo::shell {
namespace {

// A registry, environment and folder tree made of tables.
class FakeProbe final : public BrowserProbe {
public:
    std::map<std::pair<RegistryRoot, std::string>, RegistryValue> registry;
    std::map<std::string, std::string> environment;
    std::map<std::string, PathKind> paths;
    std::vector<std::string> reads;

    std::optional<RegistryValue> read_default_value(RegistryRoot root,
                                                    const std::string& subkey) override {
        // Recorded before the lookup, so attempts that find nothing are counted too and tests can
        // check where the search stopped.
        reads.push_back((root == RegistryRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + subkey);
        auto it = registry.find({root, subkey});
        if (it == registry.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> env(const char* name) override {
        auto it = environment.find(name);
        return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // Paths match by exact text, so a lookup that joined folders with a doubled or missing
    // backslash would find nothing.
    PathKind path_kind(const std::string& path) override {
        auto it = paths.find(path);
        return it == paths.end() ? PathKind::Missing : it->second;
    }
};

const std::string kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const std::string kWow = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Adds the terminating NUL that registry strings normally carry, so the code under test has to
// remove it.
RegistryValue sz(const std::u16string& s, RegistryType t = RegistryType::String) {
    return {t, s + u'\0'};
}

TEST(BrowserLookup, NothingInstalledGivesTheEmptyArray) {
    FakeProbe probe;
    EXPECT_EQ(list_installed_browsers_json(probe), "[]");
    // Four registry attempts per row.
    EXPECT_EQ(probe.reads.size(), 12u);
}

TEST(BrowserLookup, ChromeOnlyUnderLocalAppData) {
    FakeProbe probe;
    probe.environment["LOCALAPPDATA"] = "C:\\Users\\u\\AppData\\Local";
    probe.paths["C:\\Users\\u\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"] =
        PathKind::File;
    EXPECT_EQ(
        list_installed_browsers_json(probe),
        R"([{"id":"chrome","label":"Chrome","app":"C:\\Users\\u\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"}])");
}

TEST(BrowserLookup, RegistryValueRules) {
    // Tests pick rows by position: 0 is Edge and 1 is Chrome. Reordering the table breaks them,
    // and changes the order of the JSON list.
    const auto& edge = KNOWN_BROWSERS()[0];
    struct Case {
        std::string name;
        RegistryValue value;
        std::optional<std::string> answer;
    };
    const std::string exe = "C:\\Edge\\msedge.exe";
    // Blanks are trimmed outside the quotes but not inside, so the third value keeps its leading
    // blank and names no known file. A %ProgramFiles% value is used as it stands, without
    // expansion, and matches no file either. A value of a non-text type is ignored.
    const std::vector<Case> cases = {
        {"plain", sz(u"C:\\Edge\\msedge.exe"), exe},
        {"blanks around quotes", sz(u"  \"C:\\Edge\\msedge.exe\"  "), exe},
        {"blanks inside quotes", sz(u"\" C:\\Edge\\msedge.exe\""), std::nullopt},
        {"expand string unexpanded", sz(u"%ProgramFiles%\\msedge.exe", RegistryType::ExpandString),
         std::nullopt},
        {"multi string", sz(u"C:\\Edge\\msedge.exe\0", RegistryType::MultiString), exe},
        {"dword", {RegistryType::Other, u"\x1"}, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeProbe probe;
        probe.paths[exe] = PathKind::File;
        probe.registry[{RegistryRoot::CurrentUser, kAppPaths + "msedge.exe"}] = c.value;
        EXPECT_EQ(find_installed_browser(edge, probe), c.answer) << c.name;
    }
}

TEST(BrowserLookup, FirstUsableValueEndsTheRegistrySearch) {
    const auto& chrome = KNOWN_BROWSERS()[1];
    FakeProbe probe;
    probe.registry[{RegistryRoot::CurrentUser, kAppPaths + "chrome.exe"}] =
        sz(u"  \"\"  ");  // passed over
    // This value is usable text although its file does not exist. It still ends the registry
    // search, so the good HKLM entry below is not reached and the result is empty until a program
    // folder is set.
    probe.registry[{RegistryRoot::CurrentUser, kWow + "chrome.exe"}] = sz(u"C:\\stale\\chrome.exe");
    probe.registry[{RegistryRoot::LocalMachine, kAppPaths + "chrome.exe"}] =
        sz(u"C:\\good\\chrome.exe");
    probe.paths["C:\\good\\chrome.exe"] = PathKind::File;
    EXPECT_EQ(find_installed_browser(chrome, probe), std::nullopt);
    EXPECT_EQ(probe.reads.size(), 2u);  // HKLM is never read

    // The trailing backslash must not be doubled when the rest of the path is joined on.
    probe.environment["ProgramFiles"] = "C:\\Program Files\\";
    probe.paths["C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"] = PathKind::File;
    EXPECT_EQ(find_installed_browser(chrome, probe),
              "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
}

TEST(BrowserLookup, FoldersAreNotBrowsersAndOrderFollowsTheTable) {
    FakeProbe probe;
    probe.environment["ProgramFiles"] = "C:\\PF";
    probe.environment["ProgramFiles(x86)"] = "C:\\PF";
    // Set but empty is a different input from unset: env() returns an empty string here, not
    // nullopt.
    probe.environment["LOCALAPPDATA"] = "";
    // Both program folder variables lead to this one file, yet Firefox must be listed once.
    probe.paths["C:\\PF\\Mozilla Firefox\\firefox.exe"] = PathKind::File;
    probe.paths["C:\\PF\\Google\\Chrome\\Application\\chrome.exe"] = PathKind::Folder;
    probe.registry[{RegistryRoot::LocalMachine, kWow + "msedge.exe"}] = sz(u"C:\\E\\msedge.exe");
    probe.paths["C:\\E\\msedge.exe"] = PathKind::File;
    EXPECT_EQ(
        list_installed_browsers_json(probe),
        R"([{"id":"edge","label":"Edge","app":"C:\\E\\msedge.exe"},)"
        R"({"id":"firefox","label":"Firefox","app":"C:\\PF\\Mozilla Firefox\\firefox.exe"}])");
}

TEST(BrowserLookup, RegistryTextConversion) {
    EXPECT_EQ(registry_text({RegistryType::String, u"a\xD800z\0\0"}), "a\xEF\xBF\xBDz");
    // The explicit length of 5 keeps the inner NULs, where a plain literal would stop after "a".
    // The NUL between the parts becomes a line feed and the closing ones vanish.
    EXPECT_EQ(registry_text({RegistryType::MultiString, std::u16string(u"a\0b\0\0", 5)}), "a\nb");
    // A surrogate pair has to be joined before encoding: D83D and DE00 give U+1F600, which is the
    // four UTF-8 bytes expected here. A lone half, as in the first check, becomes U+FFFD.
    EXPECT_EQ(registry_text({RegistryType::String, u"\xD83D\xDE00"}), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zemlo::shell
