/*
 * Tests the Linux autostart commands by comparing what they answer with the desktop entry they
 * leave on disk. Each test gets its own folder under the system temp folder, and the config folder
 * sits inside it. Tests that go through invoke() call use() first, because that puts the folder
 * and the executable path into deps before rewiring. The quoting test builds AutostartService
 * itself, since its executable path changes with each case.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "shell/linux/autostart.h"
#include "support/invoke_fixture.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing entry fails the text
// comparison instead of throwing.
std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutostartTest : public test::InvokeFixture {
protected:
    void SetUp() override {
        // The counter separates tests within one process and the pid separates test processes
        // running side by side: process 42 gets zemlo-autostart-42-0, then zemlo-autostart-42-1.
        static int counter = 0;
        base =
            fs::temp_directory_path() / fmt::format("zemlo-autostart-{}-{}", ::getpid(), counter++);
        fs::create_directories(base);
        // SetUp only names this folder and does not create it, which leaves a test free to put a
        // plain file at the same path.
        config = (base / "config").string();
    }
    void TearDown() override { fs::remove_all(base); }

    void use(const std::string& executable) {
        deps.config_folder = config;
        deps.executable = executable;
        rewire();
    }
    fs::path entry() const { return fs::path(config) / "autostart" / "zemlo.desktop"; }

    fs::path base;
    std::string config;
};

TEST_F(AutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
    use("/opt/Zemlo App/zemlo");
    EXPECT_EQ(invoke("plugin:autostart|is_enabled").payload, "false");
    EXPECT_EQ(invoke("plugin:autostart|disable").payload, "null");  // nothing to remove is fine

    const auto enabled = invoke("plugin:autostart|enable");
    ASSERT_TRUE(enabled.ok) << enabled.payload;
    EXPECT_EQ(enabled.payload, "null");
    EXPECT_EQ(read_file(entry()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Zemlo\n"
              "Exec=\"/opt/Zemlo App/zemlo\"\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    struct stat st {};
    ASSERT_EQ(::stat(entry().c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's mode 0100600 becomes 0600, readable and
    // writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((fs::path(config) / "autostart").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The temporary file went into the entry; nothing else is left in the folder.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(invoke("plugin:autostart|is_enabled").payload, "true");

    EXPECT_EQ(invoke("plugin:autostart|disable").payload, "null");
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_EQ(invoke("plugin:autostart|is_enabled").payload, "false");
}

TEST_F(AutostartTest, IsEnabledReadsWhatTheEntrySays) {
    use("/usr/bin/zemlo");
    struct Case {
        std::string name, text;
        bool enabled;
    };
    // Being enabled means that the [Desktop Entry] group's Exec runs this very program and that no
    // key switches it off. "/usr/bin/zemlo --hidden" counts, since arguments are ignored, while
    // "/bin/sh /usr/bin/zemlo" does not, since its program is /bin/sh. An Exec under [Desktop
    // Action x] is not considered.
    const std::vector<Case> cases = {
        {"quoted", "[Desktop Entry]\nExec=\"/usr/bin/zemlo\"\n", true},
        {"unquoted with arguments", "[Desktop Entry]\nName=Z\nExec=/usr/bin/zemlo --hidden\n",
         true},
        {"spaces around the key", "[Desktop Entry]\nExec = /usr/bin/zemlo\r\n", true},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/other\n", false},
        {"our path as an argument", "[Desktop Entry]\nExec=/bin/sh /usr/bin/zemlo\n", false},
        {"hidden", "[Desktop Entry]\nExec=/usr/bin/zemlo\nHidden=true\n", false},
        {"switched off", "[Desktop Entry]\nExec=/usr/bin/zemlo\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"explicitly on",
         "[Desktop Entry]\nExec=/usr/bin/zemlo\nHidden=false\nX-GNOME-Autostart-enabled=true\n",
         true},
        {"exec in another group",
         "[Desktop Entry]\nName=Z\n[Desktop Action x]\nExec=/usr/bin/zemlo\n", false},
        {"no exec", "[Desktop Entry]\nName=Zemlo\n", false},
        {"empty", "", false},
    };
    fs::create_directories(entry().parent_path());
    for (const auto& c : cases) {
        std::ofstream(entry()) << c.text;
        const auto out = invoke("plugin:autostart|is_enabled");
        ASSERT_TRUE(out.ok) << c.name;
        EXPECT_EQ(out.payload, c.enabled ? "true" : "false") << c.name;
    }
}

TEST_F(AutostartTest, ExecQuotingSurvivesAwkwardExecutablePaths) {
    struct Case {
        std::string arg, written;
    };
    // Two layers of escaping apply. Quoting puts a backslash before a quote, dollar, backtick or
    // backslash, then the file's own string rule doubles each backslash. So one backslash in the
    // path becomes two and then four, and a quote ends up behind two. A percent sign is doubled
    // because Exec gives a single one a meaning.
    const std::vector<Case> cases = {
        {"/usr/bin/zemlo", R"("/usr/bin/zemlo")"},
        {"/opt/My App/zemlo", R"("/opt/My App/zemlo")"},
        {R"(/opt/a"b$c`d/zemlo)", R"("/opt/a\\"b\\$c\\`d/zemlo")"},
        {R"(/opt/back\slash/zemlo)", R"("/opt/back\\\\slash/zemlo")"},
        {"/opt/100%/zemlo", R"("/opt/100%%/zemlo")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop_exec_argument(c.arg), c.written) << c.arg;
        AutostartService service(config, c.arg, "Zemlo");
        ASSERT_TRUE(service.enable().ok()) << c.arg;
        auto enabled = service.is_enabled();
        ASSERT_TRUE(enabled.ok());
        EXPECT_TRUE(enabled.value()) << c.arg;
        // The entry on disk is for c.arg, so a path one letter longer must not match it; comparing
        // only the beginning would wrongly report true.
        EXPECT_FALSE(AutostartService(config, c.arg + "x", "Zemlo").is_enabled().value()) << c.arg;
    }
}

// Opening the entry path for writing would follow the link and overwrite the victim. The link
// itself has to be replaced by a regular file.
TEST_F(AutostartTest, EnableReplacesALinkInsteadOfWritingThroughIt) {
    use("/usr/bin/zemlo");
    const fs::path victim = base / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_directories(entry().parent_path());
    fs::create_symlink(victim, entry());

    ASSERT_TRUE(invoke("plugin:autostart|enable").ok);
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(entry()));
    EXPECT_EQ(invoke("plugin:autostart|is_enabled").payload, "true");
}

TEST_F(AutostartTest, FailuresReachThePageAndLeaveNothingBehind) {
    use("/usr/bin/zemlo");
    std::ofstream(config) << "a file where the folder should be";
    const auto out = invoke("plugin:autostart|enable");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.payload.find(config), std::string::npos) << out.payload;

    // The plain file has to go first, or no folder could be created at the same path.
    fs::remove(config);
    fs::create_directories(entry());  // a folder in the entry's place
    const auto blocked = invoke("plugin:autostart|enable");
    EXPECT_FALSE(blocked.ok);
    // The one item allowed here is the blocking folder itself; a temporary file left by the failed
    // enable would make it two.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1);

    AutostartService relative(config, "zemlo", "Zemlo");
    EXPECT_FALSE(relative.enable().ok());
}

}  // namespace
}  // namespace zemlo::shell
