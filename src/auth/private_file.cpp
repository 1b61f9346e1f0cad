/*
 * Reads, replaces and removes private files through system calls, turning errno into an error
 * text. A replacement works through one folder descriptor: the folder is checked, then a temporary
 * file is created, filled, synced and renamed relative to that descriptor, so a folder swapped at
 * the same path meanwhile does not redirect the later steps. write_private creates no folder, so a
 * first write needs make_private_dirs before it.
 */
#include "auth/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "config/identity.h"
#include "core/env.h"

namespace zemlo::auth::files {
namespace {

namespace fs = std::filesystem;

// Owns one descriptor and closes it on leaving scope. The negative result of a failed open may be
// held too and is not closed, so callers test get() right after construction. A copy would close
// the same descriptor twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Error os_failure(int err) {
    return make_error(os_error(err));
}

Result<void> write_all(int fd, std::string_view data) {
    // write may accept fewer bytes than offered; the accepted part is dropped and the rest offered
    // again. Empty data makes no call.
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

std::atomic<unsigned> g_counter{0};

}  // namespace

std::string os_error(int err) {
    return fmt::format("{} (os error {})", std::strerror(err), err);
}

void make_private_dirs(const fs::path& dir) {
    if (dir.empty()) return;
    fs::path prefix;
    for (const auto& part : dir) {
        prefix /= part;
        // For "/a/b" this tries "/", "/a" and "/a/b"; EEXIST passes over those already there, and
        // their modes stay as they are.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

Result<void> write_private(const fs::path& path, std::string_view data) {
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string name = path.filename().string();
    // A path that ends in a slash has an empty file name, and the dot names mean folders; none can
    // be a rename target.
    if (name.empty() || name == "." || name == "..") return os_failure(EINVAL);

    Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dfd.get() < 0) return os_failure(errno);
    struct stat st {};
    if (::fstat(dfd.get(), &st) != 0) return os_failure(errno);
    // Another user's folder may be swapped or read under us, whatever mode the file gets.
    if (st.st_uid != ::geteuid())
        return make_error(fmt::format("the folder {} belongs to another user", dir.string()));
    // The mask picks the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0 and
    // is not touched.
    if ((st.st_mode & 077) != 0) (void)::fchmod(dfd.get(), 0700);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The process id keeps processes apart and the counter keeps threads apart. O_EXCL still
        // refuses a leftover of the same name, and the next attempt takes a new number.
        tmp = fmt::format(".{}.{}.{}.tmp", name, ::getpid(), g_counter.fetch_add(1));
        fd = ::openat(dfd.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST) return os_failure(errno);
    }
    if (fd < 0) return os_failure(EEXIST);
    Fd file(fd);
    // The error number arrives by value, so unlinkat may change errno without altering what is
    // reported.
    auto fail = [&](int err) {
        (void)::unlinkat(dfd.get(), tmp.c_str(), 0);
        return os_failure(err);
    };
    // The umask may have narrowed the mode further; never wider than 0600.
    if (::fchmod(file.get(), 0600) != 0) return fail(errno);
    if (auto w = write_all(file.get(), data); !w.ok()) {
        (void)::unlinkat(dfd.get(), tmp.c_str(), 0);
        return w;
    }
    // The contents must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(file.get()) != 0) return fail(errno);
    if (::renameat(dfd.get(), tmp.c_str(), dfd.get(), name.c_str()) != 0) return fail(errno);
    // The rename itself is only durable once the folder is.
    if (::fsync(dfd.get()) != 0) return os_failure(errno);
    return {};
}

std::optional<fs::path> app_data_folder() {
    fs::path base;
    if (auto xdg = env::raw("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) {
        base = *xdg;
    } else if (auto home = env::raw("HOME"); home && home->starts_with('/')) {
        base = fs::path(*home) / ".local/share";
    } else {
        return std::nullopt;
    }
    return base / config::kIdentifier;
}

Result<std::optional<std::string>> read_private(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return os_failure(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return os_failure(errno);
    // A folder can be opened for reading too, so the type is checked, on the open descriptor
    // rather than on the path.
    if (!S_ISREG(st.st_mode)) return os_failure(EINVAL);
    std::string data;
    char buf[16384];
    while (true) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    // An empty file gives an empty string, distinct from the empty optional of a missing one.
    return std::optional<std::string>(std::move(data));
}

Result<bool> remove_private(const fs::path& path) {
    if (::unlink(path.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    return os_failure(errno);
}

}  // namespace zemlo::auth::files
