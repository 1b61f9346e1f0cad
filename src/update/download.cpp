/*
 * Fills an open file from an HTTP answer and checks an open file against a signature. In
 * download_to_file the sink given to net::perform does the writing and records why it stopped in
 * local flags; once the transfer is over, those flags and the outcome decide which error is
 * returned. verify_file maps the same kind of descriptor into memory and leaves the verdict to
 * minisign::verify. Both use a descriptor that they neither open nor close, so it stays the
 * caller's.
 */
#include "update/download.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "core/text.h"
#include "net/http.h"
#include "net/redact.h"
#include "net/status.h"

namespace zemlo::update {

Result<std::uint64_t> download_to_file(const std::string& url, int fd, std::uint64_t max_bytes) {
    const std::string shown = net::url_for_display(url);
    std::uint64_t written = 0;
    bool bad_status = false;
    bool too_large = false;
    int write_errno = 0;

    net::Request request;
    request.url = url;
    request.connect_timeout = std::chrono::seconds(30);
    // A package may be large and the line slow, so there is no total time-out; a transfer that
    // stalls for two minutes ends instead.
    request.stall_timeout = std::chrono::seconds(120);
    // Streamed to the file and cut off at the limit, so a hostile server cannot fill the memory.
    request.body_sink = [&](std::string_view piece, int status) {
        // The body of an error answer must not end up in the package file.
        if (status < 200 || status > 299) {
            bad_status = true;
            return false;
        }
        // `written` never exceeds `max_bytes`, so the subtraction cannot wrap, as adding the two
        // sizes could. With a limit of 100 and 90 written, a piece of 10 still fits and one of 11
        // ends the transfer.
        if (piece.size() > max_bytes - written) {
            too_large = true;
            return false;
        }
        // write() may take only part of the piece, so the loop goes on from the first byte not yet
        // stored.
        for (size_t done = 0; done < piece.size();) {
            const ssize_t w = ::write(fd, piece.data() + done, piece.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A return of 0 sets no errno, so EIO stands in for it.
                write_errno = w < 0 ? errno : EIO;
                return false;
            }
            done += static_cast<size_t>(w);
        }
        written += piece.size();
        return true;
    };

    const net::Outcome outcome = net::perform(request);
    // The sink's own reasons come before the outcome, so that a full disk or an oversized package
    // is not reported as a network error.
    if (too_large)
        return make_error(
            fmt::format("update package from {} is larger than {} bytes", shown, max_bytes));
    if (write_errno != 0)
        return make_error(
            fmt::format("cannot store the update package: {}", std::strerror(write_errno)));
    if (const auto* failure = std::get_if<net::Failure>(&outcome)) {
        if (bad_status && failure->status)
            return make_error(fmt::format("update download failed: {} from {}",
                                          net::status_text(*failure->status), shown));
        if (failure->kind == net::FailureKind::Build)
            return make_error(
                fmt::format("update package URL is not an http or https URL: {}", shown));
        return make_error(fmt::format("network error while downloading the update from {}: {}",
                                      shown, failure->message));
    }
    const auto& response = std::get<net::Response>(outcome);
    // An answer without a body may never reach the sink, so the status is checked here too.
    if (!response.is_success())
        return make_error(fmt::format("update download failed: {} from {}",
                                      net::status_text(response.status), shown));
    return written;
}

Result<void> verify_file(int fd, const minisign::PublicKey& key,
                         const minisign::Signature& signature) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return make_error(std::strerror(errno));
    // mmap rejects a length of zero, so an empty file gets its own message first.
    if (st.st_size <= 0) return make_error("the package is empty");
    const auto size = static_cast<std::size_t>(st.st_size);
    // The mapping starts at offset 0 whatever the file position is, so no rewind is needed after
    // writing.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) return make_error(std::strerror(errno));
    auto verified = minisign::verify(key, signature, {static_cast<const std::uint8_t*>(map), size});
    ::munmap(map, size);
    return verified;
}

}  // namespace zemlo::update
