#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/capability.h"
#include "lib.h"
#include "shell/gate.h"

namespace zemlo {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ZEMLO_NATIVE_SOURCE_DIR;
const fs::path kWrappers = kSource / "web/core/commands";
// Commands the page already calls whose native side has not landed yet. Delete a line here when
// its command joins the program's table.
const fs::path kNotYetNative = kSource / "tests/fixtures/page_commands_not_yet_native.txt";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Invoked {
    std::vector<std::string> names;
    std::vector<std::string> unreadable;  // first arguments that are neither text nor a constant
};

// The command names one wrapper source passes to invokeCommand: a quoted name, or a constant
// declared in the same file with a quoted name.
Invoked invoked_commands(const std::string& source) {
    static const std::regex call(
        R"re(invokeCommand\s*(?:<[^()]*>)?\s*\(\s*(?:'([^']*)'|"([^"]*)"|([A-Za-z_$][\w$]*)))re");
    static const std::regex constant(
        R"re(const\s+([A-Za-z_$][\w$]*)\s*=\s*(?:'([^']*)'|"([^"]*)"))re");
    std::map<std::string, std::string> constants;
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it)
        constants[(*it)[1]] = (*it)[2].matched ? (*it)[2] : (*it)[3];
    Invoked out;
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
        const auto& m = *it;
        if (m[1].matched || m[2].matched) {
            out.names.push_back(m[1].matched ? m[1] : m[2]);
        } else if (auto c = constants.find(m[3]); c != constants.end()) {
            out.names.push_back(c->second);
        } else {
            out.unreadable.push_back(m[3]);
        }
    }
    return out;
}

TEST(PageCommands, WrapperSourcesYieldTheNamesTheyInvoke) {
    struct Case {
        std::string source;
        std::vector<std::string> names, unreadable;
    };
    const std::vector<Case> cases = {
        {"import { invokeCommand } from '../invoke';", {}, {}},
        {"return invokeCommand<AuthUser | null>('auth_get_current_user');",
         {"auth_get_current_user"},
         {}},
        {"const COMMAND = \"manage_goals\";\n"
         "invokeCommand<ItemsReply<Goal>>(\n    COMMAND, { action: 'list' });\n"
         "invokeCommand('plugin:opener|open_url', { url });",
         {"manage_goals", "plugin:opener|open_url"},
         {}},
        {"invokeCommand(name, {}); invokeCommand(`get_${kind}`);", {}, {"name"}},
    };
    for (const auto& c : cases) {
        const auto got = invoked_commands(c.source);
        EXPECT_EQ(got.names, c.names) << c.source;
        EXPECT_EQ(got.unreadable, c.unreadable) << c.source;
    }
}

// Every command a page wrapper invokes is one of the program's own or a service command the page
// is granted, unless it is listed as not native yet; the list holds nothing that has landed.
TEST(PageCommands, EveryWrappedCommandExistsOrIsListedAsNotYetNative) {
    const auto acl = config::build_access_authority();
    const auto exists = [&](const std::string& name) {
        if (name.starts_with("plugin:"))
            return shell::check_command_access(acl, name, "main", "main", {true, ""}).allowed;
        return is_command(name);
    };

    std::set<std::string> pending;
    ASSERT_TRUE(fs::exists(kNotYetNative)) << kNotYetNative;
    std::istringstream lines(read_file(kNotYetNative));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') pending.insert(line);

    std::map<std::string, std::string> wrapped;  // command -> first wrapper that invokes it
    ASSERT_TRUE(fs::is_directory(kWrappers)) << kWrappers;
    for (const auto& entry : fs::directory_iterator(kWrappers)) {
        const auto file = entry.path().filename().string();
        if (entry.path().extension() != ".ts" || file.ends_with(".test.ts")) continue;
        const auto found = invoked_commands(read_file(entry.path()));
        for (const auto& arg : found.unreadable)
            ADD_FAILURE() << file << ": cannot tell which command `" << arg << "` names";
        for (const auto& name : found.names) wrapped.emplace(name, file);
    }
    ASSERT_FALSE(wrapped.empty()) << "no wrapper in " << kWrappers << " invokes a command";

    for (const auto& [name, file] : wrapped) {
        if (pending.count(name)) {
            EXPECT_FALSE(exists(name)) << name << " exists now: delete it from " << kNotYetNative;
        } else {
            EXPECT_TRUE(exists(name)) << file << " invokes " << name
                                      << ", which is neither a command of the program nor a "
                                         "granted service command";
        }
    }
    for (const auto& name : pending)
        EXPECT_TRUE(wrapped.count(name))
            << name << " is invoked by no wrapper: delete it from " << kNotYetNative;
}

}  // namespace
}  // namespace zemlo
