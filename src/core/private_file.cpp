/*
 * Reads, replaces, lists and removes files that must belong to one user. Operations open the
 * folder first, check its owner on the open descriptor, and then reach the file by its bare name
 * relative to that descriptor, so renaming the folder meanwhile cannot redirect them. The openers
 * return an empty optional for something that does not exist and an error for something refused,
 * and callers decide what absence means. Two atomics are shared by all threads: the user override
 * and the counter that numbers temporary files.
 */
#include "core/private_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

#include <fmt/format.h>

#include "core/env.h"

namespace zemlo::files {
namespace {

namespace fs = std::filesystem;

// Stands for "no override": user_id() then asks for the effective user at each call.
constexpr uid_t kNoUser = static_cast<uid_t>(-1);
std::atomic<uid_t> g_user{kNoUser};
// Together with the process id this keeps the temporary names of concurrent writers apart.
std::atomic<unsigned> g_counter{0};

Error os_failure(int err) {
    return make_error(os_error(err));
}

std::optional<fs::path> xdg_home(const char* variable, const char* below_home) {
    if (auto xdg = env::raw(variable); xdg && xdg->starts_with('/')) return fs::path(*xdg);
    if (auto home = env::raw("HOME"); home && home->starts_with('/'))
        return fs::path(*home) / below_home;
    return std::nullopt;
}

// What a path holds when it is not what we may use.
Error not_a_folder(const fs::path& dir, int err) {
    if (err == ELOOP) return make_error(fmt::format("文件夹 {} 是符号链接", dir.string()));
    if (err == ENOTDIR) {
        // A link opened with O_DIRECTORY and O_NOFOLLOW may be reported as ENOTDIR, just like a
        // plain file, so lstat has to tell the two apart.
        struct stat st {};
        if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return make_error(fmt::format("文件夹 {} 是符号链接", dir.string()));
        return make_error(fmt::format("{} 不是文件夹", dir.string()));
    }
    return os_failure(err);
}

// Called once a file is open but failed the type or owner check. The order matters: a regular file
// that gets to the last line can only have failed on its owner.
Error not_our_file(const fs::path& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return make_error(fmt::format("{} 是文件夹，不是普通文件", path.string()));
    if (!S_ISREG(st.st_mode)) return make_error(fmt::format("{} 不是普通文件", path.string()));
    return make_error(fmt::format("{} 属于其他用户", path.string()));
}

// Also words the failures of rename and unlink. ENXIO is what opening a socket gives, or a FIFO
// opened for writing only, without blocking, while it has no reader.
Error file_open_failure(const fs::path& path, int err) {
    if (err == ELOOP) return make_error(fmt::format("{} 是符号链接", path.string()));
    if (err == ENXIO) return make_error(fmt::format("{} 不是普通文件", path.string()));
    if (err == EISDIR) return make_error(fmt::format("{} 是文件夹，不是普通文件", path.string()));
    return os_failure(err);
}

// A folder of ours, open; none when it does not exist.
Result<std::optional<UniqueFd>> open_folder(const fs::path& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return std::optional<UniqueFd>();
        return not_a_folder(dir, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return os_failure(errno);
    // Another user could read, swap or plant files in it, whatever mode our files get.
    if (st.st_uid != user_id())
        return make_error(fmt::format("文件夹 {} 属于其他用户", dir.string()));
    return std::optional<UniqueFd>(std::move(fd));
}

// A bare name such as "a.json" has no parent path, and an empty path could not be opened, so it
// means the current folder.
fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

Result<std::string> file_name_of(const fs::path& path) {
    std::string name = path.filename().string();
    // A path that ends in a slash, like "a/b/", has an empty file name. "." and ".." would name a
    // folder rather than an entry in it.
    if (name.empty() || name == "." || name == "..") return os_failure(EINVAL);
    return name;
}

// A regular file of ours in the open folder `dir`, open with `flags` (and never through a link,
// never blocking); none when it does not exist.
Result<std::optional<UniqueFd>> open_file(int dir, const fs::path& path, int flags,
                                          struct stat& st) {
    const std::string name = ZTRY(file_name_of(path));
    // The mode counts only when `flags` holds O_CREAT. O_NONBLOCK lets a FIFO open at once, to be
    // turned away by the type check below.
    UniqueFd fd(::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        if (errno == ENOENT) return std::optional<UniqueFd>();
        return file_open_failure(path, errno);
    }
    // The check looks at the open descriptor and not at the name, so what was checked is what the
    // caller will use.
    if (::fstat(fd.get(), &st) != 0) return os_failure(errno);
    if (!S_ISREG(st.st_mode) || st.st_uid != user_id()) return not_our_file(path, st);
    return std::optional<UniqueFd>(std::move(fd));
}

Result<void> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        // A write may take only part of the data: if 4 of 10 bytes went out, the loop goes on with
        // the other 6.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

bool all_digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Answers true only when the process surely does not exist, because the caller may delete its
// file. Text that overflows pid_t, such as "99999999999", gives false.
bool process_ended(std::string_view pid_text) {
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0) return false;
    if (pid == ::getpid()) return false;
    // Signal 0 delivers nothing and only tests for existence. EPERM means that the process exists
    // under another user, so only ESRCH counts.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string os_error(int err) {
    return fmt::format("{} (os error {})", std::strerror(err), err);
}

std::optional<fs::path> user_data_home() {
    return xdg_home("XDG_DATA_HOME", ".local/share");
}

std::optional<fs::path> user_cache_home() {
    return xdg_home("XDG_CACHE_HOME", ".cache");
}

uid_t user_id() {
    const uid_t set = g_user.load();
    return set == kNoUser ? ::geteuid() : set;
}

void set_user_id(std::optional<uid_t> uid) {
    g_user.store(uid.value_or(kNoUser));
}

Result<void> make_private_folder(const fs::path& dir) {
    fs::path prefix;
    for (const auto& part : dir) {
        // Builds the path from the top: for "/a/b" it tries "/", "/a" and "/a/b", and goes on past
        // those that exist.
        prefix /= part;
        // Failures show in the check below.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
    auto folder = ZTRY(open_folder(dir));
    if (!folder) return os_failure(ENOENT);
    struct stat st {};
    if (::fstat(folder->get(), &st) != 0) return os_failure(errno);
    // The mask picks the group and other bits: 0755 leaves 055 and is narrowed, 0700 leaves 0 and
    // is left alone.
    if ((st.st_mode & 077) != 0 && ::fchmod(folder->get(), 0700) != 0) return os_failure(errno);
    return {};
}

Result<std::optional<std::string>> read_private(const fs::path& path, std::size_t limit) {
    using Text = std::optional<std::string>;
    auto folder = ZTRY(open_folder(folder_of(path)));
    if (!folder) return Text();
    struct stat st {};
    auto file = ZTRY(open_file(folder->get(), path, O_RDONLY, st));
    if (!file) return Text();
    const auto too_large = [&](std::uint64_t size) {
        return make_error(
            fmt::format("{} 过大（{} 字节，上限 {} 字节）", path.string(), size, limit));
    };
    if (static_cast<std::uint64_t>(st.st_size) > limit) return too_large(st.st_size);
    std::string data;
    char buf[16384];
    // Reads to the end rather than trusting the size from fstat. `data` can pass the limit by at
    // most one buffer, 16384 bytes, before the read is given up.
    while (true) {
        const ssize_t n = ::read(file->get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
        // It grew after the size was looked at.
        if (data.size() > limit) return too_large(data.size());
    }
    return Text(std::move(data));
}

// A missing file, a refusal and a system failure all give false.
bool is_private_file(const fs::path& path) {
    auto folder = open_folder(folder_of(path));
    if (!folder.ok() || !folder.value()) return false;
    struct stat st {};
    auto file = open_file(folder.value()->get(), path, O_RDONLY, st);
    return file.ok() && file.value().has_value();
}

Result<void, WriteError> write_private(const fs::path& path, std::string_view data) {
    // Failures count as Write unless said otherwise; only the rename and the folder sync after it
    // pass Publish.
    const auto failed = [](Error e, WriteStage stage = WriteStage::Write) {
        return WriteError{stage, std::move(e.text)};
    };
    const fs::path dir = folder_of(path);
    auto name = file_name_of(path);
    if (!name.ok()) return failed(name.take_error());
    auto opened = open_folder(dir);
    if (!opened.ok()) return failed(opened.take_error());
    if (!opened.value()) return failed(os_failure(ENOENT));
    const int dfd = opened.value()->get();
    struct stat st {};
    if (::fstat(dfd, &st) != 0) return failed(os_failure(errno));
    // Best effort: a failure here does not stop the write, and the temporary gets its own 0600
    // below.
    if ((st.st_mode & 077) != 0) (void)::fchmod(dfd, 0700);

    std::string tmp;
    UniqueFd file;
    // O_EXCL never opens an existing entry, so a taken name only moves on to the next counter
    // value. For "a.json" in process 4120 a name could be ".a.json.4120.7.tmp", the form
    // is_temporary() parses; change both together.
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        tmp = fmt::format(".{}.{}.{}.tmp", name.value(), ::getpid(), g_counter.fetch_add(1));
        file.reset(
            ::openat(dfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid() && errno != EEXIST) return failed(os_failure(errno));
    }
    if (!file.valid()) return failed(os_failure(EEXIST));
    // For failures while the temporary still exists. The error argument is built before unlinkat
    // runs, so it holds the errno of the call that failed.
    const auto fail = [&](Error e, WriteStage stage = WriteStage::Write) {
        (void)::unlinkat(dfd, tmp.c_str(), 0);
        return failed(std::move(e), stage);
    };
    // The umask may have narrowed the mode further; never wider than 0600.
    if (::fchmod(file.get(), 0600) != 0) return fail(os_failure(errno));
    if (auto w = write_all(file.get(), data); !w.ok()) return fail(w.take_error());
    // Must come before the rename; otherwise a crash could leave the final name on content that
    // never reached the disk.
    if (::fsync(file.get()) != 0) return fail(os_failure(errno));
    if (::renameat(dfd, tmp.c_str(), dfd, name.value().c_str()) != 0) {
        const int err = errno;
        return fail(file_open_failure(path, err), WriteStage::Publish);
    }
    // The rename itself is only durable once the folder is.
    if (::fsync(dfd) != 0) return failed(os_failure(errno), WriteStage::Publish);
    // Runs only after the new file is in place, and its failures are not reported. Temporaries of
    // this process are kept, since another thread may still be writing one.
    remove_in_folder(dir, [&](std::string_view entry) {
        return is_temporary(entry, name.value(), MadeBy::EndedProcess);
    });
    return {};
}

Result<bool> remove_private(const fs::path& path) {
    const std::string name = ZTRY(file_name_of(path));
    auto folder = ZTRY(open_folder(folder_of(path)));
    if (!folder) return false;
    // Without AT_REMOVEDIR a folder under this name is not removed; the call fails instead.
    if (::unlinkat(folder->get(), name.c_str(), 0) == 0) return true;
    if (errno == ENOENT) return false;
    return file_open_failure(path, errno);
}

bool is_temporary(std::string_view entry, std::optional<std::string_view> of_file, MadeBy made_by) {
    // ".<file name>.<pid>.<n>.tmp"
    constexpr std::string_view kSuffix = ".tmp";
    if (!entry.starts_with('.') || !entry.ends_with(kSuffix)) return false;
    // For ".tmp" alone the length wraps below zero, but substr clamps it: `rest` becomes "tmp",
    // which has no dot and is turned down next.
    std::string_view rest = entry.substr(1, entry.size() - 1 - kSuffix.size());
    // Parsed from the right because the file name may hold dots itself: "a.json.4120.7" gives
    // counter "7", then process "4120", then file "a.json".
    const auto counter_dot = rest.rfind('.');
    if (counter_dot == std::string_view::npos || !all_digits(rest.substr(counter_dot + 1)))
        return false;
    rest = rest.substr(0, counter_dot);
    const auto pid_dot = rest.rfind('.');
    // A dot at position 0 means an empty file name, as in "..12.3.tmp".
    if (pid_dot == std::string_view::npos || pid_dot == 0) return false;
    const std::string_view pid = rest.substr(pid_dot + 1);
    if (!all_digits(pid)) return false;
    if (of_file && rest.substr(0, pid_dot) != *of_file) return false;
    return made_by == MadeBy::AnyProcess || process_ended(pid);
}

void remove_in_folder(const fs::path& dir, const std::function<bool(std::string_view)>& matches) {
    auto folder = open_folder(dir);
    if (!folder.ok() || !folder.value()) return;
    const int dfd = folder.value()->get();
    // closedir() closes the descriptor given to fdopendir(), so the listing gets a duplicate and
    // `dfd` stays open for the calls in the loop.
    const int listing = ::fcntl(dfd, F_DUPFD_CLOEXEC, 0);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        // Points into the directory entry, which the next readdir() may overwrite, so `matches`
        // must not keep it.
        const std::string_view name = entry->d_name;
        if (!matches(name)) continue;
        struct stat st {};
        // A link is judged as itself, so one with a matching name stays, as do "." and "..".
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            (void)::unlinkat(dfd, entry->d_name, 0);
    }
    ::closedir(entries);
}

Result<UniqueFd> open_lock_file(const fs::path& path) {
    auto folder = ZTRY(open_folder(folder_of(path)));
    if (!folder) return os_failure(ENOENT);
    struct stat st {};
    // There is neither O_EXCL nor O_TRUNC, so processes that name the same path share one file and
    // its content is kept.
    auto file = ZTRY(open_file(folder->get(), path, O_RDWR | O_CREAT, st));
    if (!file) return os_failure(ENOENT);
    return std::move(*file);
}

}  // namespace zemlo::files
