#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::dotenv {

struct Assignment {
    std::string name;
    std::string value;

    bool operator==(const Assignment&) const = default;
};

// Resolves a `$NAME` / `${NAME}` reference from outside the file; nothing when unknown.
using Lookup = std::function<std::optional<std::string>(const std::string& name)>;

// Reads `.env` text up to its first statement that cannot be parsed, or up to the line holding
// the first invalid UTF-8 byte. A reference resolves through `lookup` first, then through the
// first earlier assignment of the same name in the text, else to "".
std::vector<Assignment> parse(std::string_view text, const Lookup& lookup);

// Sets each assigned variable the process lacks or holds as invalid UTF-8; within the list the
// first assignment of a name wins.
void apply(const std::vector<Assignment>& assignments);

// Parses and applies one file; every failure is silent.
void load_env_file(const std::filesystem::path& file);

// The first `dir / relative` that is a regular file (links followed), trying `start_dir` and
// then each parent up to the root. Folders are passed over; an error other than absence while
// reading a candidate's attributes ends the search with nothing.
std::optional<std::filesystem::path> find_upward(const std::filesystem::path& start_dir,
                                                 const std::filesystem::path& relative);

struct StartupPaths {
    std::filesystem::path build_source_env;
    std::optional<std::filesystem::path> working_dir;
    std::string native_folder_name;
    std::optional<std::filesystem::path> exe_path;
};

// The files to load at start-up, in order; the first is listed even when it does not exist.
std::vector<std::filesystem::path> startup_env_files(const StartupPaths& paths);

void load_startup_env_files(const StartupPaths& paths);

StartupPaths default_startup_paths();

}  // namespace zemlo::dotenv
