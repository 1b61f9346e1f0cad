/*
 * Checks how links and files leave the application, from the invoked command down to the started
 * process. The command tests send JSON through the invoke fixture, whose launcher and file manager
 * doubles record what they were asked to do; those records persist between calls, so loops clear
 * them before each case. The remaining tests bypass the fixture: the URL rule is called directly,
 * the real launcher starts a shell that reports on itself, and the link script handles clicks in
 * jsdom under node.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "shell/linux/opener.h"
#include "support/invoke_fixture.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;

// One browser installed: Chrome, found through its per-user App Paths entry.
class OneBrowserProbe final : public BrowserProbe {
public:
    // Must stay equal to the UTF-16 literal returned by read_default_value, because path_kind
    // compares against this one. If the two drift apart, the registry names a browser whose file
    // counts as missing.
    static constexpr const char* kChrome = "/opt/chrome/chrome";

    // Answers by the end of the subkey, so whatever prefix the lookup puts before App Paths does
    // not matter. Other browsers, the machine-wide root and the 32-bit view of the same key get
    // nullopt, which leaves a single hit.
    std::optional<RegistryValue> read_default_value(RegistryRoot root,
                                                    const std::string& subkey) override {
        if (root != RegistryRoot::CurrentUser || !subkey.ends_with("\\App Paths\\chrome.exe") ||
            subkey.find("WOW6432Node") != std::string::npos)
            return std::nullopt;
        return RegistryValue{RegistryType::String, u"/opt/chrome/chrome"};
    }
    // With no variable set, a lookup that builds install paths from the environment has nothing to
    // build on, so the registry entry is the one source.
    std::optional<std::string> env(const char*) override { return std::nullopt; }
    PathKind path_kind(const std::string& path) override {
        return path == kChrome ? PathKind::File : PathKind::Missing;
    }
};

class OpenerTest : public test::InvokeFixture {
protected:
    // Hands out a pointer into this object, which outlives the test body, so no ownership changes
    // hands.
    void SetUp() override { deps.browsers = &probe; }

    OneBrowserProbe probe;
};

// An accepted URL starts exactly one process: xdg-open with the URL, or the requested application
// with the URL. An application counts only when its path equals the one the probe yields, so the
// bare name "chrome" and the path with a trailing space are both refused.
TEST_F(OpenerTest, ScopesAndTheBrowserLookupDecideWhatOpens) {
    using Argv = std::vector<std::string>;
    struct Case {
        std::string args;
        std::optional<Argv> started;  // none: refused with `error`
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"url":"https://example.com/a?b=c"})", Argv{"xdg-open", "https://example.com/a?b=c"},
         ""},
        {R"({"url":"https://example.com/","with":null})", Argv{"xdg-open", "https://example.com/"},
         ""},
        {R"({"url":"https://example.com/","with":"/opt/chrome/chrome"})",
         Argv{"/opt/chrome/chrome", "https://example.com/"}, ""},
        {R"({"url":"http://example.com","with":"/opt/chrome/chrome"})",
         Argv{"/opt/chrome/chrome", "http://example.com"}, ""},
        {R"({"url":"mailto:someone@example.com"})", Argv{"xdg-open", "mailto:someone@example.com"},
         ""},
        {R"({"url":"tel:+4912345"})", Argv{"xdg-open", "tel:+4912345"}, ""},
        {R"({"url":"mailto:someone@example.com","with":"/opt/chrome/chrome"})", std::nullopt,
         "Not allowed to open url mailto:someone@example.com"},
        {R"({"url":"file:///etc/passwd"})", std::nullopt,
         "Not allowed to open url file:///etc/passwd"},
        {R"({"url":"file:///etc/passwd","with":"/opt/chrome/chrome"})", std::nullopt,
         "Not allowed to open url file:///etc/passwd"},
        {R"j({"url":"javascript:alert(1)"})j", std::nullopt,
         "Not allowed to open url javascript:alert(1)"},
        {R"({"url":"https://"})", std::nullopt, "Not allowed to open url https://"},
        {R"({"url":"https://example.com/\u0007bell"})", std::nullopt,
         "Not allowed to open url https://example.com/\abell"},
        {R"({"url":"https://example.com/","with":"/bin/sh"})", std::nullopt,
         "Not allowed to open url https://example.com/ with /bin/sh"},
        {R"({"url":"https://example.com/","with":"chrome"})", std::nullopt,
         "Not allowed to open url https://example.com/ with chrome"},
        {R"({"url":"https://example.com/","with":"/opt/chrome/chrome "})", std::nullopt,
         "Not allowed to open url https://example.com/ with /opt/chrome/chrome "},
    };
    for (const auto& c : cases) {
        // Without this, a process recorded for an earlier URL would make a refused case look as if
        // it had launched something.
        launcher->started.clear();
        const auto out = invoke("plugin:opener|open_url", c.args);
        if (c.started) {
            EXPECT_TRUE(out.ok) << c.args << " -> " << out.payload;
            EXPECT_EQ(out.payload, "null");
            // Comparing the whole list catches a second launch as well as a URL split into several
            // arguments.
            EXPECT_EQ(launcher->started, std::vector<Argv>{*c.started}) << c.args;
        } else {
            EXPECT_FALSE(out.ok) << c.args;
            EXPECT_EQ(out.payload, c.error);
            EXPECT_TRUE(launcher->started.empty()) << c.args;
        }
    }
}

// Both kinds of failure have to come back as the payload of a failed call: a missing argument
// before anything starts, and the launcher's own message unchanged.
TEST_F(OpenerTest, ArgumentAndLaunchFailuresReachThePage) {
    auto out = invoke("plugin:opener|open_url", R"({"with":"/opt/chrome/chrome"})");
    EXPECT_FALSE(out.ok);
    // Only the start is compared; the wording after it is left open.
    EXPECT_TRUE(out.payload.starts_with("invalid args `url` for command `open_url`"))
        << out.payload;

    launcher->failure = "failed to start xdg-open: No such file or directory";
    out = invoke("plugin:opener|open_url", R"({"url":"https://example.com"})");
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.payload, "failed to start xdg-open: No such file or directory");
}

// With a file manager on the bus the item is shown selected in its folder; without one the
// folder is opened.
TEST_F(OpenerTest, RevealShowsAnExistingAbsolutePathInItsFolder) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("zemlo-reveal-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "note.txt") << "x";

    // A case without a folder must fail and show nothing. One with a folder but no selection opens
    // the folder even when a file manager runs.
    struct Case {
        std::string path;
        std::optional<std::string> folder;
        std::optional<std::string> selected;  // by a running file manager
    };
    // Paths are normalised before they are split: "sub/" selects sub inside dir, and
    // "sub/../note.txt" selects note.txt inside dir. The root has no parent to select it in, so it
    // is opened itself. Missing files, relative names and the option-like "-n" are refused.
    const std::vector<Case> cases = {
        {(dir / "note.txt").string(), dir.string(), (dir / "note.txt").string()},
        {(dir / "sub").string() + "/", dir.string(), (dir / "sub").string()},
        {(dir / "sub" / ".." / "note.txt").string(), dir.string(), (dir / "note.txt").string()},
        {"/", "/", std::nullopt},
        {(dir / "missing.txt").string(), std::nullopt, std::nullopt},
        {"note.txt", std::nullopt, std::nullopt},
        {"-n", std::nullopt, std::nullopt},
    };
    for (const bool running : {false, true}) {
        file_manager->running = running;
        for (const auto& c : cases) {
            launcher->started.clear();
            file_manager->shown.clear();
            // Building the arguments as JSON leaves the escaping of the temporary path to the
            // library.
            nlohmann::json args{{"path", c.path}};
            const auto out = invoke("plugin:opener|reveal_item_in_dir", args.dump());
            EXPECT_EQ(out.ok, c.folder.has_value()) << c.path << " -> " << out.payload;
            // For "/" with a file manager running this is false, so xdg-open must still be started
            // with "/".
            const bool selects = running && c.selected.has_value();
            EXPECT_EQ(file_manager->shown,
                      selects ? std::vector<std::string>{*c.selected} : std::vector<std::string>{})
                << c.path;
            if (c.folder && !selects) {
                EXPECT_EQ(launcher->started,
                          (std::vector<std::vector<std::string>>{{"xdg-open", *c.folder}}))
                    << c.path;
            } else {
                EXPECT_TRUE(launcher->started.empty()) << c.path;
            }
        }
    }
    fs::remove_all(dir);
}

// The second argument of is_openable_url says whether an application was named. Naming one narrows
// the choice to web links, so mailto and tel pass with false and fail with true.
TEST(OpenableUrl, AcceptsOnlyWebLinksWithAHostAndMailOrPhoneWithoutAnApplication) {
    struct Case {
        std::string url;
        bool plain, with_app;
    };
    const std::vector<Case> cases = {
        {"https://example.com", true, true},
        {"HTTPS://example.com", true, true},
        {"https://user:pw@example.com:8443/x#y", true, true},
        {"https://[::1]:8080/", true, true},
        {"https://[]/", false, false},
        {"https://:443/", false, false},
        {"https://user@/", false, false},
        {"http:/example.com", false, false},
        {"https://exa mple.com/", false, false},
        {"https://example.com/\xc2\x85", false, false},  // NEL, a C1 control
        {"https://example.com/\xff", false, false},
        {"mailto:a@b.c", true, false},
        {"mailto:", false, false},
        {"tel:110", true, false},
        {"ftp://example.com", false, false},
        {"1http://example.com", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_openable_url(c.url, false), c.plain) << c.url;
        EXPECT_EQ(is_openable_url(c.url, true), c.with_app) << c.url;
    }
}

// The real launcher: a detached child in its own session, stdin from /dev/null, none of our
// descriptors beyond stdout and stderr.
TEST(ProcessLauncher, StartsADetachedChildWithoutOurDescriptors) {
    const fs::path dir = fs::temp_directory_path() / ("zemlo-launch-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    // Descriptors 0 to 2 are the standard streams. A number in that range would make the later
    // check look at a stream the child is meant to have.
    ASSERT_GE(leaked, 3);
    const std::string out = (dir / "out").string();
    // $$ stays the process id of the launched shell, even for the cat and readlink it starts. The
    // report goes to a temporary name and is then renamed, so the polling below cannot see a
    // half-written file.
    const std::string script =
        "{ cat /proc/$$/stat; readlink /proc/$$/fd/0; "
        "if [ -e /proc/$$/fd/" +
        std::to_string(leaked) + " ]; then echo leaked; else echo closed; fi; } > " + out +
        ".tmp && mv " + out + ".tmp " + out;

    auto launcher = make_process_launcher();
    ASSERT_TRUE(launcher->spawn({"sh", "-c", script}).ok());
    ::close(leaked);
    // Waits up to 200 times 10 ms, about two seconds. If the file never appears, the first getline
    // below fails the test.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string stat_line, stdin_target, fd_state;
    ASSERT_TRUE(std::getline(in, stat_line));
    std::getline(in, stdin_target);
    std::getline(in, fd_state);

    // pid (comm) state ppid pgrp session ...
    std::istringstream fields(stat_line.substr(stat_line.rfind(')') + 2));
    // The line was cut behind its last closing parenthesis because the command name may itself
    // contain spaces or parentheses. "42 (sh) S 1 42 42" leaves "S 1 42 42".
    std::string state;
    long ppid = 0, pgrp = 0, session = 0;
    fields >> state >> ppid >> pgrp >> session;
    // stol stops at the first character that is no digit, so it takes just the leading process id.
    const long pid = std::stol(stat_line);
    // A session number equal to the process id means that the shell leads a session of its own.
    EXPECT_EQ(session, pid);
    EXPECT_EQ(stdin_target, "/dev/null");
    EXPECT_EQ(fd_state, "closed");

    // A program that cannot be executed has to be reported by spawn itself, not lost in the
    // detached child.
    const auto missing = launcher->spawn({"/nonexistent/zemlo-browser", "https://example.com"});
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "failed to start /nonexistent/zemlo-browser: No such file or directory");
    fs::remove_all(dir);
}

// The link script runs in a DOM (jsdom from the page's own packages) when node is at hand.
TEST(OpenerLinkScript, TakesOnlyQualifyingLinkClicksOutOfThePage) {
    const fs::path jsdom = fs::path(ZEMLO_TEST_FIXTURES) / "../../web/node_modules/jsdom";
    if (!fs::exists(jsdom) || std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "node with jsdom is not available";

    // init overrides fields of the mouse event, and page_cancels makes the page call
    // preventDefault. Without an opened address the script must leave the click alone.
    struct Case {
        std::string name, html;
        nlohmann::json init;
        bool page_cancels;
        std::optional<std::string> opened;
    };
    const std::string blank = R"(<a id="t" href="https://example.com/x" target="_blank">x</a>)";
    const std::string same = R"(<a id="t" href="https://example.com/x">x</a>)";
    // Ctrl or shift turns a same-window link into one to open outside, while meta, alt or another
    // button leaves even a new-window link to the page. "/other" resolves against the page's own
    // address and stays inside. An empty init is JSON null, which Object.assign skips.
    const std::vector<Case> cases = {
        {"new-window link", blank, {}, false, "https://example.com/x"},
        {"same-window link", same, {}, false, std::nullopt},
        {"ctrl held", same, {{"ctrlKey", true}}, false, "https://example.com/x"},
        {"shift held", same, {{"shiftKey", true}}, false, "https://example.com/x"},
        {"meta held", blank, {{"metaKey", true}}, false, std::nullopt},
        {"alt held", blank, {{"altKey", true}}, false, std::nullopt},
        {"middle button", blank, {{"button", 1}}, false, std::nullopt},
        {"cancelled by the page", blank, {}, true, std::nullopt},
        {"inside the link",
         R"(<a href="https://example.com/y" target="_blank"><b><span id="t">y</span></b></a>)",
         {},
         false,
         "https://example.com/y"},
        {"no address", R"(<a id="t" target="_blank">x</a>)", {}, false, std::nullopt},
        {"mailto",
         R"(<a id="t" href="mailto:a@b.c" target="_blank">m</a>)",
         {},
         false,
         "mailto:a@b.c"},
        {"tel", R"(<a id="t" href="tel:110" target="_blank">t</a>)", {}, false, "tel:110"},
        {"file",
         R"(<a id="t" href="file:///etc/passwd" target="_blank">f</a>)",
         {},
         false,
         std::nullopt},
        {"script",
         R"j(<a id="t" href="javascript:void(0)" target="_blank">j</a>)j",
         {},
         false,
         std::nullopt},
        {"own page", R"(<a id="t" href="/other" target="_blank">o</a>)", {}, false, std::nullopt},
        {"not a link", R"(<button id="t">b</button>)", {{"ctrlKey", true}}, false, std::nullopt},
    };

    const fs::path dir = fs::temp_directory_path() / ("zemlo-links-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "links.js") << OPENER_LINK_SCRIPT;
    nlohmann::json input = nlohmann::json::array();
    for (const auto& c : cases)
        input.push_back({{"html", c.html}, {"init", c.init}, {"pageCancels", c.page_cancels}});
    std::ofstream(dir / "cases.json") << input.dump();
    // dispatchEvent returns false once a listener has cancelled the event, hence the negation for
    // prevented. The page's cancelling listener is added after the script has run, yet it must
    // still win. The virtual console is not forwarded anywhere, so standard output carries just
    // the JSON result.
    std::ofstream(dir / "run.js") << R"JS(
const fs = require('fs');
const { JSDOM, VirtualConsole } = require(process.argv[2]);
const script = fs.readFileSync(process.argv[3], 'utf8');
const out = [];
for (const c of JSON.parse(fs.readFileSync(process.argv[4], 'utf8'))) {
  const w = new JSDOM('<!doctype html><body>' + c.html + '</body>',
                      { url: 'zemlo://localhost/index.html', runScripts: 'outside-only',
                        virtualConsole: new VirtualConsole() }).window;
  const calls = [];
  w.__zemloIpc = { invoke: (cmd, args) => { calls.push([cmd, args]); return Promise.resolve(null); } };
  w.eval(script);
  w.eval(script);  // a second injection must not double the handling
  if (c.pageCancels) w.document.addEventListener('click', (e) => e.preventDefault());
  const init = Object.assign({ bubbles: true, cancelable: true, button: 0 }, c.init);
  const kept = w.document.getElementById('t').dispatchEvent(new w.MouseEvent('click', init));
  out.push({ calls, prevented: !kept });
}
process.stdout.write(JSON.stringify(out));
)JS";
    // Error output is merged in so that a crash of node shows up in the assertion message below.
    const std::string command = "node " + (dir / "run.js").string() + " " + jsdom.string() + " " +
                                (dir / "links.js").string() + " " + (dir / "cases.json").string() +
                                " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            output.append(buffer.data(), n);
        ::pclose(pipe);
    }
    fs::remove_all(dir);
    // With exceptions off, unparsable output gives a discarded value that is no array, so the
    // assertion below reports the raw text.
    const auto results = nlohmann::json::parse(output, nullptr, false);
    ASSERT_TRUE(results.is_array() && results.size() == cases.size()) << output;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& r = results[i];
        if (c.opened) {
            // The expected list holds one call, so a click handled twice because of the second
            // injection would fail here.
            EXPECT_EQ(r["calls"], nlohmann::json::parse(R"([["plugin:opener|open_url",{"url":")" +
                                                        *c.opened + R"("}]])"))
                << c.name;
            EXPECT_TRUE(r["prevented"].get<bool>()) << c.name;
        } else {
            EXPECT_TRUE(r["calls"].empty()) << c.name << ": " << r["calls"].dump();
            // A click the script does not take may be prevented only by the page itself.
            EXPECT_EQ(r["prevented"].get<bool>(), c.page_cancels) << c.name;
        }
    }
}

}  // namespace
}  // namespace zemlo::shell
