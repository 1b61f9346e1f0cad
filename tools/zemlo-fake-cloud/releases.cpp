/*
 * Walks a release folder once and registers a handler under two URL prefixes for each regular file
 * whose path passes the name test. A handler keeps only the file's path and opens the file anew on
 * each GET, so changed content is served without another walk. The manifest routes are added last
 * and do not depend on what the walk found.
 */
#include "releases.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace zemlo::fake_cloud {

namespace {

namespace fs = std::filesystem;
using test::HttpReply;
using test::HttpRequest;

constexpr std::string_view kManifests[] = {"latest.json", "linux/x86_64/latest.json"};
constexpr std::string_view kPrefixes[] = {"/zemlo/updates/", "/zemlo/packages/"};

// Judges one path component, not a whole path: "/" is outside the set, and the rule on the first
// character turns away ".." as well as hidden files.
bool is_safe_name(std::string_view name) {
    return !name.empty() && name.front() != '.' &&
           name.find_first_not_of(
               "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._-") ==
               std::string_view::npos;
}

// Read without following a link in the last step, so a link placed in the folder later
// cannot serve a file from elsewhere.
std::optional<std::string> read_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again; any other error drops the bytes gathered
        // so far, so the caller gets nothing instead of part of a file.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0 ? std::optional<std::string>(std::move(data)) : std::nullopt;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
}

std::string content_type(std::string_view name) {
    if (name.ends_with(".json")) return "application/json";
    if (name.ends_with(".minisig") || name.ends_with(".sig") || name.ends_with(".txt"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

Handler file_handler(fs::path file) {
    return [file = std::move(file)](const HttpRequest& request) {
        if (request.method != "GET") return HttpReply::text(405, "use GET");
        auto data = read_file(file);
        if (!data) return HttpReply::text(404, "not found");
        HttpReply reply;
        reply.status = 200;
        reply.headers = {{"Content-Type", content_type(file.filename().string())}};
        reply.body = std::move(*data);
        return reply;
    };
}

// Puts one file under both prefixes: "a.sig" answers at "/zemlo/updates/a.sig" and
// "/zemlo/packages/a.sig".
void route(FakeCloud& cloud, const fs::path& dir, std::string_view relative) {
    for (std::string_view prefix : kPrefixes)
        cloud.add_handler(std::string(prefix) + std::string(relative),
                          file_handler(dir / relative));
}

}  // namespace

Result<void> add_release_routes(FakeCloud& cloud, const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return make_error(fmt::format("not a folder: {}", dir.string()));

    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    if (ec) return make_error(fmt::format("cannot read {}: {}", dir.string(), ec.message()));
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return make_error(fmt::format("cannot read {}: {}", dir.string(), ec.message()));
        const fs::path relative = it->path().lexically_relative(dir);
        bool safe = true;
        // Each component has to pass, so "linux/x86_64/a.sig" is tested as three names.
        for (const auto& part : relative) safe = safe && is_safe_name(part.string());
        if (!safe) {
            // Files below a rejected folder would fail the same test, since its name is part of
            // their relative path, so the walk need not enter it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // is_regular_file follows links, so a link to a file needs the second test to be left out.
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            route(cloud, dir, relative.generic_string());
    }
    for (std::string_view manifest : kManifests) route(cloud, dir, manifest);
    return ok();
}

}  // namespace zemlo::fake_cloud
