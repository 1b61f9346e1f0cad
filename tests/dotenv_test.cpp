/*
 * Checks .env handling from text to process environment: parsing into name and value pairs,
 * applying them, searching parent folders for a file, and choosing the files to read at startup.
 * Parse tests go through a helper with a fixed lookup, so the machine's own variables cannot
 * change their results. Tests that load files work on the real environment and hold a guard that
 * clears the variables first and restores them afterwards. Their files live in a temporary tree
 * that is removed when the test ends.
 */
#include "core/dotenv.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

namespace zemlo::dotenv {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The lookup knows only HOME_DIR, so a reference to another name has to come from an earlier
// assignment in the text or end up empty. The result is a list, not a map, because order and
// repeated names are part of what the tests compare.
Pairs parsed(std::string_view text) {
    const std::map<std::string, std::string> outside = {{"HOME_DIR", "/home/u"}};
    const Lookup lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = outside.find(name);
        if (it == outside.end()) return std::nullopt;
        return it->second;
    };
    Pairs out;
    for (auto& a : parse(text, lookup)) out.emplace_back(a.name, a.value);
    return out;
}

struct ParseCase {
    const char* what;
    std::string text;
    Pairs want;
};

TEST(DotenvParse, Syntax) {
    // In the references case A becomes "/home/u" + "/" + "/home/u", and B then picks up that
    // finished value. $HOME_DIR.x ends the name at the dot, although a dot is allowed in an
    // assigned name such as _a.b1. A $ followed by a blank is plain text.
    const std::vector<ParseCase> cases = {
        {"plain, export prefix, a variable named export",
         "A=1\nexport  B=2\nexport=3\n",
         {{"A", "1"}, {"B", "2"}, {"export", "3"}}},
        {"blank and comment lines, blanks around =, trimmed value",
         "\n  # note\n\t\nA = x y  \n_a.b1=z",
         {{"A", "x y"}, {"_a.b1", "z"}}},
        {"inline comments need a blank before #",
         "A=v # c\nB=v#kept\nC= # all comment\nD=#x\n",
         {{"A", "v"}, {"B", "v#kept"}, {"C", ""}, {"D", ""}}},
        {"single quotes are literal",
         "A='$HOME_DIR \\n # x'  # c\nB=''\n",
         {{"A", "$HOME_DIR \\n # x"}, {"B", ""}}},
        {"double-quoted escapes", R"(A="q\"b\\s\$x\n\r\t\'#")", {{"A", "q\"b\\s$x\n\r\t'#"}}},
        {"quoted values span lines",
         "A=\"l1\n# kept\n\"\nB='x\ny'\nC=3\n",
         {{"A", "l1\n# kept\n"}, {"B", "x\ny"}, {"C", "3"}}},
        {"references in unquoted and double-quoted values",
         "A=$HOME_DIR/${HOME_DIR}\nB=\"<${A}>\"\nC=[$MISSING]\nD=$HOME_DIR.x\nE=cost $ 5\n",
         {{"A", "/home/u//home/u"},
          {"B", "</home/u//home/u>"},
          {"C", "[]"},
          {"D", "/home/u.x"},
          {"E", "cost $ 5"}}},
        {"escaped $ stays literal",
         "A=\\$HOME_DIR\nB=\"\\${HOME_DIR}\"\n",
         {{"A", "$HOME_DIR"}, {"B", "${HOME_DIR}"}}},
        {"outside value comes before the file's own",
         "HOME_DIR=/file\nA=$HOME_DIR\n",
         {{"HOME_DIR", "/file"}, {"A", "/home/u"}}},
        {"a reference sees the first earlier assignment",
         "X=1\nX=2\nY=${X}$X\n",
         {{"X", "1"}, {"X", "2"}, {"Y", "11"}}},
        {"unquoted backslashes stay", R"(P=C:\Users\me)", {{"P", R"(C:\Users\me)"}}},
        {"CRLF line ends",
         "A=1\r\nB=\"2\"\r\nC='3' \r\n\r\n",
         {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        {"leading byte-order mark",
         "\xEF\xBB\xBF"
         "A=1\n",
         {{"A", "1"}}},
        {"non-ASCII text", "A=\xC3\xA9t\xC3\xA9\n", {{"A", "\xC3\xA9t\xC3\xA9"}}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message; EXPECT below lets the remaining cases run after one
        // fails.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parsed(c.text), c.want);
    }
}

// Two good lines open every text, so getting exactly A and B shows two things: statements before
// the unreadable one are kept, and valid ones after it, such as D=4, are not picked up.
TEST(DotenvParse, StopsAtFirstUnreadableStatement) {
    const Pairs first_two = {{"A", "1"}, {"B", "2"}};
    const std::vector<ParseCase> cases = {
        {"third line is not an assignment", "A=1\nB=2\nnot an assignment\nC=3\n", first_two},
        {"no =", "A=1\nB=2\nC\nD=4\n", first_two},
        {"name starts with a digit", "A=1\nB=2\n3C=3\nD=4\n", first_two},
        {"dash in name", "A=1\nB=2\nC-D=3\n", first_two},
        {"export without assignment", "A=1\nB=2\nexport C\nD=4\n", first_two},
        {"unterminated double quote", "A=1\nB=2\nC=\"open\nD=4\n", first_two},
        {"unterminated single quote", "A=1\nB=2\nC='open", first_two},
        {"unknown escape", "A=1\nB=2\nC=\"\\q\"\nD=4\n", first_two},
        {"text after a closing quote", "A=1\nB=2\nC=\"x\" y\nD=4\n", first_two},
        {"unclosed ${", "A=1\nB=2\nC=${X\nD=4\n", first_two},
        {"byte-order mark after the start",
         "A=1\nB=2\n\xEF\xBB\xBF"
         "C=3\n",
         first_two},
        {"invalid UTF-8 on the third line", "A=1\nB=2\nC=\xC3\x28\nD=4\n", first_two},
        {"invalid UTF-8 inside a multi-line value", "A=1\nB=2\nC=\"x\ny\xFF\"\nD=4\n", first_two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parsed(c.text), c.want);
    }
}

// Saves the named variables, unsets them, and puts them back afterwards.
class EnvGuard {
public:
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_) {
            // Copied into a string before unsetenv, since the pointer from getenv may not outlive
            // a change to the environment.
            const char* v = std::getenv(n.c_str());
            // nullopt keeps "was not set" apart from "was set to an empty string", so the
            // destructor can restore either state.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n.c_str());
        }
    }
    ~EnvGuard() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(names_[i].c_str());
            }
        }
    }
    // A copy would restore the same variables a second time, at a moment of its own.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::vector<std::string> names_;
    // Runs parallel to names_: entry i is the old value of names_[i].
    std::vector<std::optional<std::string>> saved_;
};

// Building a string from a null pointer is undefined, so an unset variable becomes nullopt, which
// also keeps it distinct from an empty one.
std::optional<std::string> get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the XXXXXX in place, hence the writable string; path_ is taken from it
        // only after the folder has been made.
        std::string tmpl = (fs::temp_directory_path() / "zemlo-dotenv-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Parent folders come first because ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed before the caller goes on to read it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

TEST(DotenvLoad, SetsOnlyMissingOrInvalidVariablesAndFirstAssignmentWins) {
    // Must come before the setenv calls, because the guard unsets its variables when it is built.
    EnvGuard guard({"ZDT_KEEP", "ZDT_BAD", "ZDT_DUP", "ZDT_REF"});
    ::setenv("ZDT_KEEP", "mine", 1);
    ::setenv("ZDT_BAD", "\xFF\xFE", 1);
    TempDir tmp;
    // ZDT_BAD holds bytes that are not UTF-8, so the file may replace it, but only once: "fixed"
    // stays and "again" is ignored. ZDT_REF takes "mine" from the environment, not "file", and
    // "fixed" in place of the invalid bytes.
    write(tmp.path() / "x.env",
          "ZDT_KEEP=file\nZDT_BAD=fixed\nZDT_DUP=first\nZDT_DUP=second\nZDT_BAD=again\n"
          "ZDT_REF=$ZDT_KEEP+$ZDT_BAD\n");
    load_env_file(tmp.path() / "x.env");
    EXPECT_EQ(get("ZDT_KEEP"), "mine");
    EXPECT_EQ(get("ZDT_BAD"), "fixed");
    EXPECT_EQ(get("ZDT_DUP"), "first");
    EXPECT_EQ(get("ZDT_REF"), "mine+fixed");

    // The first assignment wins even when the value it set is one a later one could replace.
    ::unsetenv("ZDT_DUP");
    // A lone FF byte is not valid UTF-8, so a check of the current value alone would let "valid"
    // in; the name has to count as settled within the call.
    apply({{"ZDT_DUP", "\xFF"}, {"ZDT_DUP", "valid"}});
    EXPECT_EQ(get("ZDT_DUP"), "\xFF");
}

// One search: the folder to start in, the path looked for there and in each parent, and the
// expected hit, or nullopt when the search ends without one.
struct UpwardCase {
    const char* what;
    std::string start;  // relative to the temp tree unless absolute
    std::string relative;
    std::optional<std::string> want;  // relative to the temp tree unless absolute
};

TEST(DotenvFindUpward, NearestRegularFile) {
    TempDir tmp;
    const fs::path& t = tmp.path();
    // The fallback for cases that climb: from a/b the folder a/.env is skipped, from dangling the
    // broken link is, and both arrive here. Empty files will do, as only the kind of entry
    // matters.
    write(t / ".env", "");
    write(t / "near/.env", "");
    fs::create_directories(t / "a/.env");  // a folder, passed over
    fs::create_directories(t / "a/b");
    fs::create_directories(t / "near/c");
    fs::create_directories(t / "link");
    // A relative link target is resolved from the link's own folder, so this reaches near/.env.
    // The search is expected to return the link's path, not the target's.
    fs::create_symlink("../near/.env", t / "link/.env");
    fs::create_directories(t / "dangling");
    fs::create_symlink("missing", t / "dangling/.env");
    fs::create_directories(t / "loop");
    // The link points at itself. Unlike a dangling link, this must stop the search, even though a
    // usable .env lies one level up.
    fs::create_symlink(".env", t / "loop/.env");  // stat fails with ELOOP
    // Because x/src is a file, x/src/.env cannot exist; that counts as absent and the search moves
    // up to src/.env.
    write(t / "x/src", "");                       // src/.env under it fails with ENOTDIR
    write(t / "src/.env", "");

    // The climb leaves the temp tree and goes on to the root, so the name must be one that no
    // folder on the way holds.
    const std::string none_here = "zemlo-dotenv-test-no-such-file";
    const std::vector<UpwardCase> cases = {
        {"nearest wins", "near/c", ".env", "near/.env"},
        {"folder named .env passed over", "a/b", ".env", ".env"},
        {"link to a file is followed", "link", ".env", "link/.env"},
        {"dangling link counts as absent", "dangling", ".env", ".env"},
        {"unreadable attributes end the search", "loop", ".env", std::nullopt},
        {"nested relative path", "x", "src/.env", "src/.env"},
        {"climbs up to the root", "a/b", "etc/passwd", "/etc/passwd"},
        {"nothing anywhere", "a/b", none_here, std::nullopt},
        {"root searches only itself", "/", none_here, std::nullopt},
        {"root itself is searched", "/", "etc/passwd", "/etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path start = c.start[0] == '/' ? fs::path(c.start) : t / c.start;
        std::optional<fs::path> want;
        if (c.want) want = (*c.want)[0] == '/' ? fs::path(*c.want) : t / *c.want;
        EXPECT_EQ(find_upward(start, c.relative), want);
    }
}

// The last entry is Resources/.env beside the executable's folder: /opt/zemlo lies in /opt, whose
// parent is /, giving /Resources/.env. For /zemlo the folder is the root itself, which has nothing
// above it, so no entry is added.
TEST(DotenvStartup, FileList) {
    const fs::path build = "/build/src-tree/.env";
    struct Case {
        const char* what;
        std::optional<fs::path> exe;
        std::vector<fs::path> want;
    };
    const std::vector<Case> cases = {
        {"no executable path", std::nullopt, {build}},
        {"executable in the root", fs::path("/zemlo"), {build}},
        {"executable one level down", fs::path("/opt/zemlo"), {build, "/Resources/.env"}},
        {"parent of the executable's folder",
         fs::path("/opt/zemlo/bin/zemlo"),
         {build, "/opt/zemlo/Resources/.env"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a working folder both upward searches drop out, leaving the build path and the
        // one derived from the executable. Neither has to exist to be listed.
        EXPECT_EQ(startup_env_files({build, std::nullopt, "src", c.exe}), c.want);
    }
}

TEST(DotenvStartup, LoadsTheFourFilesInOrder) {
    EnvGuard guard({"ZDT_A", "ZDT_B", "ZDT_C", "ZDT_D", "ZDT_E", "ZDT_F"});
    TempDir tmp;
    const fs::path& t = tmp.path();
    // Neighbouring files share a variable, which shows who wins. ZDT_C stands after an unreadable
    // line, so this file never sets it and the value comes from work/.env.
    write(t / "tree/.env", "ZDT_A=build\nZDT_B=build\nnot valid\nZDT_C=build\n");
    write(t / "work/.env", "ZDT_B=cwd\nZDT_C=cwd\nZDT_D=cwd\n");
    // A folder by that name in the starting folder makes the search climb to work/.env.
    fs::create_directories(t / "work/deep/.env");
    write(t / "src/.env", "ZDT_D=src\nZDT_E=src\n");
    write(t / "app/Resources/.env", "ZDT_E=res\nZDT_F=res\n");
    // A decoy: Resources is looked for next to bin, not inside it, so ZDT_F must come out as
    // "res".
    write(t / "app/bin/Resources/.env", "ZDT_F=beside the executable\n");

    const StartupPaths paths{t / "tree/.env", t / "work/deep", "src", t / "app/bin/zemlo"};
    EXPECT_EQ(startup_env_files(paths),
              (std::vector<fs::path>{t / "tree/.env", t / "work/.env", t / "src/.env",
                                     t / "app/Resources/.env"}));
    load_startup_env_files(paths);
    EXPECT_EQ(get("ZDT_A"), "build");
    EXPECT_EQ(get("ZDT_B"), "build");
    EXPECT_EQ(get("ZDT_C"), "cwd");
    EXPECT_EQ(get("ZDT_D"), "cwd");
    EXPECT_EQ(get("ZDT_E"), "src");
    EXPECT_EQ(get("ZDT_F"), "res");
}

TEST(DotenvStartup, MissingFilesAreSilent) {
    EnvGuard guard({"ZDT_A"});
    TempDir tmp;
    const fs::path& t = tmp.path();
    fs::create_directories(t / "cwd");
    fs::create_directories(t / "folder.env");
    // A folder in place of a file has to be passed over without an exception, like the paths below
    // that do not exist.
    load_env_file(t / "folder.env");
    load_startup_env_files({t / "missing.env", t / "cwd", "src", t / "bin/zemlo"});
    EXPECT_EQ(get("ZDT_A"), std::nullopt);
}

TEST(DotenvStartup, DefaultPathsPointAtThisBuild) {
    const StartupPaths p = default_startup_paths();
    EXPECT_EQ(p.build_source_env.filename(), ".env");
    // Needs the source tree this program was built from to be present when the test runs.
    EXPECT_TRUE(fs::is_directory(p.build_source_env.parent_path() / p.native_folder_name));
    EXPECT_EQ(p.working_dir, fs::current_path());
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(p.exe_path);
    // Compares file identity rather than spelling, so another path to the same executable passes
    // too.
    EXPECT_TRUE(fs::equivalent(*p.exe_path, "/proc/self/exe"));
}

}  // namespace
}  // namespace zemlo::dotenv
