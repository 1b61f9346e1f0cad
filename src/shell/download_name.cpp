/*
 * Turns a name suggested by a page into a new, empty file in the download folder. The suggestion
 * is first reduced to a plain base name, then tried as it is and with rising numbers until one can
 * be created. Creating the file is itself the test for a free name, so there is no gap between
 * checking and taking it.
 */
#include "shell/download_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/text.h"

namespace zemlo::shell {
namespace {

// Numbers run from 0, the bare name, to 9999, so at most 10000 names are tried.
constexpr int kMaxNumber = 9999;

// C0 controls, DEL, and the C1 controls U+0080–U+009F (C2 80 … C2 9F in UTF-8).
std::string without_controls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) continue;
        // Only C2 leads to a C1 control. Other characters may also hold bytes 80 to 9F, such as
        // "À" (C3 80), and must stay whole.
        if (c == 0xc2 && i + 1 < s.size()) {
            const auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Where the extension starts ("." not at the front), or npos.
size_t extension_at(std::string_view name) {
    // Only the last dot counts: "a.tar.gz" has the extension ".gz", and ".profile" has none.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

// Back to the start of the UTF-8 character that holds byte `at`.
size_t char_boundary(std::string_view s, size_t at) {
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xc0) == 0x80) --at;
    return at;
}

std::string cut_to_length(std::string name) {
    if (name.size() <= kMaxDownloadName) return name;
    const size_t dot = extension_at(name);
    // An ending of more than 16 bytes, dot included, is taken as part of the name and may be cut.
    std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    // With ".pdf" 196 bytes remain for the stem. If byte 196 falls inside a character, the cut
    // moves back to its start, so the result can be shorter than 200 bytes.
    const size_t keep = char_boundary(name, kMaxDownloadName - ext.size());
    return std::string(text::trim_end(std::string_view(name).substr(0, keep))) + ext;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    // Made valid UTF-8 first, since the later steps work on bytes and rely on well-formed
    // characters.
    std::string name = text::lossy_utf8(suggested);
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Done before trimming, or a control character in front could shield a blank or a leading dot.
    name = without_controls(name);
    std::string_view view = text::trim(name);
    while (!view.empty() && view.front() == '.') view = text::trim_start(view.substr(1));
    if (view.empty()) return "download";
    return cut_to_length(std::string(view));
}

std::string numbered_download_name(std::string_view safe, int n) {
    if (n <= 0) return std::string(safe);
    const size_t dot = extension_at(safe);
    if (dot == std::string_view::npos) return fmt::format("{} ({})", safe, n);
    // The number goes before the extension, so "report.pdf" with 2 gives "report (2).pdf". It is
    // added after the length cut and can bring a 200-byte name to 207 bytes.
    return fmt::format("{} ({}){}", safe.substr(0, dot), n, safe.substr(dot));
}

Result<std::string> create_download_file(const std::string& folder, std::string_view suggested) {
    const std::string safe = safe_download_name(suggested);
    // Keeping the folder open makes every attempt land in the same folder, even if its path is
    // renamed meanwhile.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return make_error(fmt::format("打不开下载文件夹: {}", std::strerror(errno)));
    for (int n = 0; n <= kMaxNumber; ++n) {
        const std::string name = numbered_download_name(safe, n);
        // O_EXCL makes the call fail with EEXIST when the name exists, even as a dangling link.
        const int fd =
            ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            ::close(dir);
            return fmt::format("{}/{}", folder, name);
        }
        // Only a taken name is worth another number; any other error ends the search.
        if (errno != EEXIST) {
            // Saved because `close` may overwrite errno.
            const int error = errno;
            ::close(dir);
            return make_error(fmt::format("创建下载文件失败: {}", std::strerror(error)));
        }
    }
    ::close(dir);
    return make_error("创建下载文件失败: 同名文件过多");
}

}  // namespace zemlo::shell
