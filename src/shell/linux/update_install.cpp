/*
 * Swaps the program file for an update package handed in as an open descriptor. install_package
 * copies the bytes to a temporary file in the target's folder, flushes and verifies that copy,
 * then renames it over the target. A failure up to the rename removes the copy and leaves the
 * target as it was.
 */
#include "shell/linux/update_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "update/download.h"

namespace zemlo::shell {
namespace {

std::string errno_text(int err) {
    return std::strerror(err);
}

// Reading by explicit offset starts at the package's first byte wherever its file position stands,
// so one descriptor can be installed again after a failure.
Result<void> copy_file(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error(errno_text(errno));
        if (n == 0) return ok();
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of 0 bytes sets no errno and could repeat for ever, so it counts as EIO.
            if (w <= 0) return make_error(errno_text(w < 0 ? errno : EIO));
            done += w;
        }
        offset += n;
    }
}

Result<std::filesystem::path> running_program_file() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error(fmt::format("cannot find the running program: {}", ec.message()));
    // Linux adds this suffix to the link's text once the file is unlinked; the text then no longer
    // names a file to replace.
    if (path.native().ends_with(" (deleted)"))
        return make_error("the running program's file has been removed");
    return path;
}

}  // namespace

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<std::pair<UniqueFd, std::string>> create_temp(std::string pattern) {
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return make_error(errno_text(errno));
    return std::pair<UniqueFd, std::string>(UniqueFd(fd), std::move(pattern));
}

Result<void> install_package(int package,
                             const std::optional<std::filesystem::path>& install_target,
                             const minisign::PublicKey& key, const minisign::Signature& signature) {
    std::filesystem::path target;
    if (install_target) {
        target = *install_target;
    } else {
        target = ZTRY(running_program_file());
    }
    const auto fail = [&target](std::string_view why) {
        return make_error(
            fmt::format("cannot install the update over {}: {}", target.string(), why));
    };

    // rename() works within one file system, hence the target's own folder: for /opt/app/prog the
    // copy is /opt/app/.prog.update- plus six characters.
    auto temp = create_temp(
        (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string());
    if (!temp.ok()) return fail(temp.error());
    auto [file, path] = temp.take();
    auto discard = [&temp_path = path] { ::unlink(temp_path.c_str()); };

    if (auto copied = copy_file(package, file.get()); !copied.ok()) {
        discard();
        return fail(copied.error());
    }
    // Flushed before the rename, so that a crash does not leave the target's name on unwritten
    // data.
    if (::fsync(file.get()) != 0) {
        const int err = errno;
        discard();
        return fail(errno_text(err));
    }
    // The bytes about to be put in place are the ones checked.
    if (auto verified = update::verify_file(file.get(), key, signature); !verified.ok()) {
        discard();
        return make_error(fmt::format("signature verification failed: {}", verified.error()));
    }
    if (::fchmod(file.get(), 0755) != 0 || ::rename(path.c_str(), target.c_str()) != 0) {
        const int err = errno;
        discard();
        return fail(errno_text(err));
    }
    // Makes the rename itself last through a crash; the result is ignored because the new file is
    // already in place.
    if (UniqueFd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        dir.get() >= 0)
        ::fsync(dir.get());
    return ok();
}

}  // namespace zemlo::shell
