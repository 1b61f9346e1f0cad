/*
 * Writes 16-bit samples to a new 16 kHz mono WAV file through libsndfile, whose reads, writes and
 * seeks go through callbacks that work on an Output. write_wav_file opens the descriptor and
 * passes through the header, samples and finish phases, checking after each both libsndfile's own
 * result and the error kept in Output. A failure after the file is created removes it, so no
 * partial recording stays at the path. The `fault` argument makes the writes of one phase fail as
 * on a full disk.
 */
#include "asr/wav_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace zemlo::asr {

namespace {

// libsndfile writes through these callbacks into our own descriptor; the first failed write is
// kept here, since libsndfile does not report every one of them (the final header rewrite).
struct Output {
    int fd = -1;
    // Kept here because pread and pwrite take an explicit offset and do not move the descriptor's
    // own.
    sf_count_t position = 0;
    sf_count_t length = 0;
    WavFault phase = WavFault::Header;
    WavFault fault = WavFault::None;
    int error = 0;
};

Output& out(void* user) {
    return *static_cast<Output*>(user);
}

sf_count_t vio_length(void* user) {
    return out(user).length;
}

sf_count_t vio_seek(sf_count_t offset, int whence, void* user) {
    Output& o = out(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = o.position;
    if (whence == SEEK_END) base = o.length;
    // SEEK_SET leaves the base at 0. A target before the start is refused, with the position left
    // as it was; one past the end is allowed, and the length grows only on a write.
    if (base + offset < 0) return -1;
    o.position = base + offset;
    return o.position;
}

sf_count_t vio_read(void* ptr, sf_count_t count, void* user) {
    Output& o = out(user);
    const ssize_t n = ::pread(o.fd, ptr, static_cast<size_t>(count), o.position);
    if (n < 0) return 0;
    o.position += n;
    return n;
}

sf_count_t vio_write(const void* ptr, sf_count_t count, void* user) {
    Output& o = out(user);
    // After the first failure nothing more is written, so `error` keeps the original cause.
    if (o.error != 0) return 0;
    if (o.phase == o.fault) {
        o.error = ENOSPC;
        return 0;
    }
    const auto* bytes = static_cast<const char*>(ptr);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(o.fd, bytes + done, static_cast<size_t>(count - done), o.position + done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 makes no progress and would loop forever, so it is turned into
        // EIO.
        if (n <= 0) {
            o.error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    o.position += done;
    // Going back to rewrite the header must not shrink the length: at length 1000, a write ending
    // at 44 leaves 1000.
    o.length = std::max(o.length, o.position);
    return done;
}

sf_count_t vio_tell(void* user) {
    return out(user).position;
}

// Must run before sf_close, which frees `file`. A null `file` is allowed: sf_strerror then
// describes the failed open.
std::string describe(const Output& o, SNDFILE* file) {
    return o.error != 0 ? std::string(std::strerror(o.error)) : std::string(sf_strerror(file));
}

}  // namespace

Result<void> write_wav_file(const std::string& path, std::span<const std::int16_t> samples,
                            WavFault fault) {
    Output o;
    o.fault = fault;
    // O_EXCL and O_NOFOLLOW refuse a name already taken, even by a symbolic link, and 0600 limits
    // the recording to its owner. A failure here must not unlink, as the existing file is not
    // ours.
    o.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (o.fd < 0) return make_error(fmt::format("创建 WAV 失败: {}", std::strerror(errno)));

    // Closes the descriptor, so sf_close has to come first: it may still write through it.
    auto fail = [&](std::string text) -> Result<void> {
        ::close(o.fd);
        ::unlink(path.c_str());
        return make_error(std::move(text));
    };

    SF_VIRTUAL_IO io{&vio_length, &vio_seek, &vio_read, &vio_write, &vio_tell};
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &o);
    if (file == nullptr || o.error != 0) {
        const std::string why = describe(o, file);
        if (file != nullptr) sf_close(file);
        return fail(fmt::format("打开 WAV writer 失败: {}", why));
    }

    o.phase = WavFault::Samples;
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_short(file, samples.data(), count) != count || o.error != 0) {
        const std::string why = describe(o, file);
        sf_close(file);
        return fail(fmt::format("写入 WAV 样本失败: {}", why));
    }

    o.phase = WavFault::Finish;
    // sf_close writes the final header, so this phase can fail too. The handle is gone afterwards,
    // hence sf_error_number on the returned code.
    const int closed = sf_close(file);
    if (closed != 0 || o.error != 0)
        return fail(fmt::format("完成 WAV 失败: {}",
                                o.error != 0 ? std::strerror(o.error) : sf_error_number(closed)));
    // close can report a delayed write error. `fail` is not used here because it would close the
    // descriptor a second time.
    if (::close(o.fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return make_error(fmt::format("完成 WAV 失败: {}", std::strerror(err)));
    }
    return ok();
}

}  // namespace zemlo::asr
