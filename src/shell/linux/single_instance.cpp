/*
 * Decides which of a user's running copies is the owner and passes a later copy's command line to
 * it. acquire() tries an flock and, when another copy holds it, connects to that copy's socket,
 * sends one JSON message and waits for a one-byte receipt. The copy that wins the lock binds the
 * socket and starts a thread, where serve() accepts connections one at a time and take_one()
 * decodes each message for the handler. The lock is taken before the socket and given up after it.
 */
#include "shell/linux/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/env.h"
#include "core/json.h"
#include "core/log.h"
#include "core/private_file.h"
#include "core/unique_fd.h"

namespace zemlo::shell {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be called before anything else can change it.
Error sys_error(std::string_view what, const std::string& path) {
    return make_error(fmt::format("{} {}: {}", what, path, std::strerror(errno)));
}

// Keeps the identifier inside its folder: no slash can pass, and the leading-dot rule shuts out
// "." and "..". The longest name, 200 bytes plus ".lock", is 205 bytes, under Linux's usual limit
// of 255 for a file name.
bool plain_file_name(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Never negative, because poll() takes a negative timeout as no limit; a deadline already passed
// gives 0, a poll that does not wait.
int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool peer_is_us(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

Result<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating zero: with Linux's 108-byte sun_path, 107 bytes fit
    // and 108 are refused.
    if (path.size() >= sizeof(addr.sun_path))
        return make_error(fmt::format("socket path too long: {}", path));
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

enum class LockState { Taken, HeldElsewhere };

Result<LockState> try_lock(int fd, const std::string& path) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return LockState::HeldElsewhere;
        return sys_error("cannot lock", path);
    }
    return LockState::Taken;
}

std::optional<std::string> encode(const HandOver& h) {
    nlohmann::ordered_json message;
    message["cwd"] = h.cwd;
    message["args"] = h.args;
    std::string text = json::compact(message);
    // The limit counts the JSON text, escapes included, and matches the one in take_one(): 65536
    // bytes pass, 65537 do not.
    if (text.size() > kHandOverLimit) return std::nullopt;
    return text;
}

std::optional<HandOver> decode(std::string_view text) {
    auto parsed = json::parse_strict(text);
    if (!parsed.ok() || !parsed.value().is_object()) return std::nullopt;
    const auto& object = parsed.value();
    const auto cwd = object.find("cwd");
    const auto args = object.find("args");
    if (cwd == object.end() || args == object.end()) return std::nullopt;
    auto cwd_text = json::read_text(*cwd);
    auto arg_list = json::read_text_list(*args);
    if (!cwd_text.ok() || !arg_list.ok()) return std::nullopt;
    return HandOver{arg_list.take(), cwd_text.take()};
}

bool write_all(int fd, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, remaining_ms(deadline)) <= 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by
        // default end this process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Sends the message over a connected socket; gives true when the owner confirmed it.
bool hand_over_on(int fd, const std::string& message, std::chrono::milliseconds timeout) {
    // Arguments may carry private text; they go only to a copy of our own user.
    if (!peer_is_us(fd)) return false;
    const auto deadline = Clock::now() + timeout;
    // The message has no length field: shutting down the sending side is what tells the owner it
    // is complete, while the receipt can still come back.
    if (!write_all(fd, message, deadline)) return false;
    ::shutdown(fd, SHUT_WR);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char ack = 0;
        const ssize_t n = ::recv(fd, &ack, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return n == 1;
    }
}

// Errors that a short wait may cure: no socket file yet, a file nobody listens on or, for a
// non-blocking Unix socket, a full backlog.
bool owner_retry_error(int err) {
    return err == ENOENT || err == ECONNREFUSED || err == EAGAIN;
}

}  // namespace

HandOver this_process_hand_over(std::vector<std::string> argv) {
    HandOver h{std::move(argv), {}};
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof(buffer)) != nullptr) h.cwd = buffer;
    return h;
}

Result<std::string> default_runtime_folder(const std::string& identifier) {
    if (auto runtime = env::raw("XDG_RUNTIME_DIR"); runtime && runtime->starts_with('/')) {
        // lstat() does not follow a link standing in place of the folder. Mode 0700 passes, since
        // 0700 & 077 is 0; 0750 leaves 050 and falls through to the data folder.
        struct stat st {};
        if (::lstat(runtime->c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == files::user_id() && (st.st_mode & 077) == 0)
            return *runtime;
    }
    // Not a folder of /tmp: another user could take its name first.
    const auto data = files::user_data_home();
    if (!data) return make_error("no runtime folder: neither XDG_RUNTIME_DIR nor HOME is usable");
    const std::string fallback = (*data / identifier / "run").string();
    if (auto made = files::make_private_folder(fallback); !made.ok())
        return make_error(fmt::format("not a private folder {}: {}", fallback, made.error()));
    return fallback;
}

// Taking the lock with TakeGuard is the one way out of the loop that goes on to set up the socket;
// the other roles return with no guard. Failed system calls and unusable names or folders come
// back as errors, not as a role.
Result<SingleInstance::Acquired> SingleInstance::acquire(const std::string& identifier,
                                                         const HandOver& mine,
                                                         HandOverHandler on_hand_over,
                                                         const SingleInstanceOptions& options) {
    if (!plain_file_name(identifier))
        return make_error(fmt::format("invalid single-instance identifier: {}", identifier));
    std::string folder = options.runtime_dir;
    if (folder.empty()) {
        folder = ZTRY(default_runtime_folder(identifier));
    } else if (auto made = files::make_private_folder(folder); !made.ok()) {
        return make_error(fmt::format("not a private folder {}: {}", folder, made.error()));
    }
    const std::string lock_path = folder + "/" + identifier + ".lock";
    const std::string socket_path = folder + "/" + identifier + ".sock";
    const sockaddr_un addr = ZTRY(socket_address(socket_path));

    auto opened = files::open_lock_file(lock_path);
    if (!opened.ok())
        return make_error(fmt::format("cannot open {}: {}", lock_path, opened.error()));
    UniqueFd lock = opened.take();

    const bool may_own = options.without_owner == WithoutOwner::TakeGuard;
    const auto deadline = Clock::now() + options.connect_wait;
    for (;;) {
        // Tried again each round, so a waiting copy becomes the owner if the old one ends
        // meanwhile.
        if (ZTRY(try_lock(lock.get(), lock_path)) == LockState::Taken) {
            if (may_own) break;
            return Acquired{InstanceRole::NoneRunning, nullptr};  // the lock goes with `lock`
        }
        // The owner's socket comes up just after its lock; an owner may also be on its way out.
        // Non-blocking, so that an owner that stopped accepting cannot hold this copy up.
        UniqueFd conn(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (conn.get() < 0) return sys_error("cannot create socket for", socket_path);
        const bool connected =
            ::connect(conn.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
        const int err = errno;
        if (connected) {
            const auto message = encode(mine);
            if (message && hand_over_on(conn.get(), *message, options.io_timeout))
                return Acquired{InstanceRole::HandedOver, nullptr};
            if (may_own)
                log_line(
                    "[single-instance] the running copy did not take the hand-over; starting on "
                    "its own");
            return Acquired{InstanceRole::Independent, nullptr};
        }
        // The deadline is looked at after a try, so even a connect_wait of 0 makes one. With 300
        // ms and pauses of 20 ms there are about 15.
        if (!owner_retry_error(err) || Clock::now() >= deadline) {
            if (may_own)
                log_line("[single-instance] no running copy answered; starting on its own");
            return Acquired{InstanceRole::Independent, nullptr};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Only the lock holder may remove a socket file: one left here belongs to a copy that is gone.
    if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT)
        return sys_error("cannot remove", socket_path);
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0) return sys_error("cannot create socket for", socket_path);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0)
        return sys_error("cannot bind", socket_path);
    if (::listen(listener.get(), 8) != 0) {
        ::unlink(socket_path.c_str());
        return sys_error("cannot listen on", socket_path);
    }
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        ::unlink(socket_path.c_str());
        return sys_error("cannot create wake-up for", socket_path);
    }

    // From here the guard owns the descriptors; on the early returns above, the UniqueFd locals
    // close them.
    std::unique_ptr<SingleInstance> guard(new SingleInstance());
    guard->lock_fd_ = lock.release();
    guard->listen_fd_ = listener.release();
    guard->wake_fd_ = wake.release();
    guard->socket_path_ = socket_path;
    guard->io_timeout_ = options.io_timeout;
    guard->on_hand_over_ = std::move(on_hand_over);
    try {
        // Started last, since serve() uses the fields set above. The raw pointer stays good when
        // the unique_ptr is moved, and release() joins the thread before the object goes.
        guard->thread_ = std::thread([g = guard.get()] { g->serve(); });
    } catch (const std::system_error& e) {
        // There is no thread to join, but the guard's destructor still closes the descriptors and
        // removes the socket file.
        return make_error(fmt::format("cannot start the hand-over thread: {}", e.what()));
    }
    return Acquired{InstanceRole::Owner, std::move(guard)};
}

SingleInstance::~SingleInstance() {
    release();
}

// The thread must be gone before its descriptors are closed, and the socket file must be removed
// while the lock is still held, or it could be the next owner's. Descriptors set to -1 make a
// second call do nothing. The join waits for a running handler, so a handler must not call this
// itself.
void SingleInstance::release() {
    if (thread_.joinable()) {
        // An eventfd wants an 8-byte integer. The count is never read back, so the descriptor
        // stays readable for take_one() and then for serve().
        const std::uint64_t one = 1;
        (void)!::write(wake_fd_, &one, sizeof(one));
        thread_.join();
    }
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        ::unlink(socket_path_.c_str());
    }
    if (wake_fd_ >= 0) {
        ::close(wake_fd_);
        wake_fd_ = -1;
    }
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

void SingleInstance::serve() {
    for (;;) {
        pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            log_line(fmt::format("[single-instance] stopped listening: {}", std::strerror(errno)));
            return;
        }
        if (fds[0].revents != 0) return;
        if ((fds[1].revents & POLLIN) == 0) continue;
        UniqueFd conn(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        // conn closes at the end of the round; a sender that got no receipt then reads end of
        // stream and counts its hand-over as failed.
        if (conn.get() >= 0) take_one(conn.get());
    }
}

void SingleInstance::take_one(int conn) {
    if (!peer_is_us(conn)) {
        log_line("[single-instance] refused a hand-over from another user");
        return;
    }
    std::string message;
    const auto deadline = Clock::now() + io_timeout_;
    for (;;) {
        // Watching wake_fd_ as well lets release() interrupt a slow sender instead of waiting out
        // the timeout.
        pollfd fds[2] = {{conn, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || fds[1].revents != 0) {
            if (ready == 0) log_line("[single-instance] hand-over timed out");
            return;
        }
        char buffer[4096];
        const ssize_t n = ::recv(conn, buffer, sizeof(buffer), 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        if (n == 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
        // Checked after each piece of at most 4096 bytes, so the text held never passes 65536 +
        // 4096 = 69632 bytes.
        if (message.size() > kHandOverLimit) {
            log_line("[single-instance] hand-over too large; dropped");
            return;
        }
    }
    auto hand_over = decode(message);
    if (!hand_over) {
        log_line("[single-instance] malformed hand-over; dropped");
        return;
    }
    // The receipt follows the handler's return, so a handler slower than the sender's io_timeout
    // makes that copy run on as Independent although its message arrived.
    if (on_hand_over_) on_hand_over_(std::move(*hand_over));
    const char ack = '1';
    (void)!::send(conn, &ack, 1, MSG_NOSIGNAL);
}

}  // namespace zemlo::shell
