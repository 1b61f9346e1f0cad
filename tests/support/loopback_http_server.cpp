#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "core/text.h"
#include "net/headers.h"
#include "net/status.h"
#include "support/loopback_tls.h"

namespace zemlo::test {

namespace {

// Limits of 1 MiB for the buffered head and 64 MiB for a body; exceeding them ends the connection
// without a reply.
constexpr size_t kMaxHead = 1 << 20;
constexpr size_t kMaxBody = 64u << 20;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::ascii_lower(a) == text::ascii_lower(b);
}

// The first match wins when a name is repeated. The pointer leads into `fields`, so it lasts no
// longer than they do.
const std::string* find_field(const HttpFields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (iequals(key, name)) return &value;
    }
    return nullptr;
}

// A request head is text: no control bytes besides CR, LF and tabs.
bool looks_like_head(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') return false;
        if (c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::string HttpRequest::path() const {
    // Without a '?', find() gives npos and substr() keeps the whole target; "/a?b=1" gives "/a".
    return target.substr(0, target.find('?'));
}

// An absent field and an empty one both give an empty string; has_header() tells them apart.
std::string HttpRequest::header(std::string_view name) const {
    const std::string* v = find_field(headers, name);
    return v ? *v : std::string();
}

bool HttpRequest::has_header(std::string_view name) const {
    return find_field(headers, name) != nullptr;
}

HttpReply HttpReply::text(int status, std::string body) {
    HttpReply r;
    r.status = status;
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    r.body = std::move(body);
    return r;
}

HttpReply HttpReply::json(int status, std::string body) {
    HttpReply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
}

HttpReply HttpReply::redirect(int status, std::string location) {
    HttpReply r;
    r.status = status;
    r.headers = {{"Location", std::move(location)}};
    return r;
}

HttpReply HttpReply::drop() {
    HttpReply r;
    r.mode = ReplyMode::Drop;
    return r;
}

// The body is kept whole so that answer() announces its full length: with 10 bytes and
// `sent_bytes` 4, the client is promised 10, gets 4 and then sees the connection close.
HttpReply HttpReply::truncated(int status, std::string body, size_t sent_bytes) {
    HttpReply r = text(status, std::move(body));
    r.mode = ReplyMode::Truncate;
    r.truncate_at = sent_bytes;
    return r;
}

// Everything the threads share. They hold raw pointers to it, so it must stay at one address and
// outlive them; stop() joins them before it is destroyed.
struct LoopbackHttpServer::State {
    HttpHandler handler;
    std::unique_ptr<LoopbackTls> tls;
    int listen_fd = -1;
    int wake_read = -1;  // never read: once written, it stays readable and wakes every poll
    int wake_write = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::mutex mu;
    std::condition_variable cv;  // interrupts delays on stop

    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    // A list, because each connection thread keeps a reference to its own element, which must stay
    // put while others are added or erased and when stop() swaps the list out.
    std::list<Connection> connections;  // guarded by mu
    std::thread listener;

    // Descriptors still at -1 were not opened, so this also cleans up after a start() that failed
    // halfway.
    ~State() {
        for (int fd : {listen_fd, wake_read, wake_write}) {
            if (fd >= 0) ::close(fd);
        }
    }

    // Sleeps for `d` unless the server stops first; false when stopping.
    bool pause(std::chrono::milliseconds d) {
        std::unique_lock lock(mu);
        // wait_for() returns the predicate's value, true when stopping, hence the negation.
        return !cv.wait_for(lock, d, [this] { return stopping.load(); });
    }

    // One accepted connection; `tls` is set once the client opened with a TLS handshake.
    struct Conn {
        int fd;
        std::unique_ptr<TlsConnection> tls;
    };

    // Waits until `fd` is ready for `events`; false on stop or error.
    bool wait_fd(int fd, short events) {
        for (;;) {
            pollfd fds[2] = {{fd, events, 0}, {wake_read, POLLIN, 0}};
            int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            // Stopping wins even when `fd` is ready too, so a busy client cannot hold up shutdown.
            if (n < 0 || stopping || fds[1].revents) return false;
            // Hang-ups and socket errors count as ready as well; the recv() or send() that follows
            // then reports them.
            if (fds[0].revents) return true;
        }
    }

    bool send_all(Conn& c, std::string_view data) {
        if (c.tls) return c.tls->write_all(data);
        const int fd = c.fd;
        while (!data.empty()) {
            // MSG_DONTWAIT makes a full socket buffer return EAGAIN, so waiting for a slow reader
            // happens in wait_fd(), where stop() can end it. A send may take part of the data, so
            // the rest goes round again.
            ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                data.remove_prefix(static_cast<size_t>(n));
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_fd(fd, POLLOUT)) return false;
            } else if (!(n < 0 && errno == EINTR)) {
                return false;
            }
        }
        return true;
    }

    // Appends more bytes to `buf`; false at end of stream, error or stop.
    bool fill(Conn& c, std::string& buf) {
        if (c.tls) return c.tls->read_some(buf);
        const int fd = c.fd;
        char chunk[16384];
        for (;;) {
            if (!wait_fd(fd, POLLIN)) return false;
            ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buf.append(chunk, static_cast<size_t>(n));
                return true;
            }
            if (n == 0) return false;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        }
    }

    // `buf` may end up with more than `bytes`; the surplus belongs to what follows, so callers
    // erase just what they used.
    bool need(Conn& c, std::string& buf, size_t bytes) {
        while (buf.size() < bytes) {
            if (!fill(c, buf)) return false;
        }
        return true;
    }

    // Reads one CRLF-terminated line from the front of `buf`.
    bool take_line(Conn& c, std::string& buf, std::string& line) {
        size_t end;
        while ((end = buf.find("\r\n")) == std::string::npos) {
            // The size is tested before reading more, so a missing line end cannot make the buffer
            // grow without bound.
            if (buf.size() > kMaxHead || !fill(c, buf)) return false;
        }
        line = buf.substr(0, end);
        buf.erase(0, end + 2);
        return true;
    }

    // Decodes a chunked body into `body`. For "4;x\r\nWiki\r\n0\r\n\r\n" the size line gives 4,
    // six bytes are awaited, "Wiki" is appended, and the zero chunk with its blank line ends the
    // body.
    bool read_chunked(Conn& c, std::string& buf, std::string& body) {
        for (;;) {
            std::string line;
            if (!take_line(c, buf, line)) return false;
            size_t size = 0;
            try {
                // The size is hexadecimal ("1a" is 26), and an extension after ';' is cut off.
                // stoul() throws when there is no number or it does not fit, which ends the
                // request.
                size = std::stoul(line.substr(0, line.find(';')), nullptr, 16);
            } catch (...) {
                return false;
            }
            if (size == 0) {
                do {  // trailers up to the blank line
                    if (!take_line(c, buf, line)) return false;
                } while (!line.empty());
                return true;
            }
            // The two extra bytes are the CRLF that closes the chunk's data.
            if (body.size() + size > kMaxBody || !need(c, buf, size + 2)) return false;
            body.append(buf, 0, size);
            buf.erase(0, size + 2);
        }
    }

    std::optional<HttpRequest> read_request(Conn& c, std::string& buf) {
        size_t head_end;
        while ((head_end = buf.find("\r\n\r\n")) == std::string::npos) {
            // Not HTTP (a TLS hello, say): hang up rather than wait for a head that never comes.
            if (!looks_like_head(buf) || buf.size() > kMaxHead || !fill(c, buf))
                return std::nullopt;
        }
        // Once the blank line is found, the check covers the head alone, as body bytes behind it
        // may be binary.
        if (!looks_like_head(std::string_view(buf).substr(0, head_end))) return std::nullopt;
        // A view into `buf`: the request's fields must be copied out before the head is erased
        // from it below.
        std::string_view head(buf.data(), head_end);
        HttpRequest req;
        size_t line_end = head.find("\r\n");
        std::string_view request_line = head.substr(0, line_end);
        size_t sp1 = request_line.find(' ');
        // Searching from the end gives the target everything between the first and last space. A
        // line with a single space has both at one place and is refused.
        size_t sp2 = request_line.rfind(' ');
        if (sp1 == std::string_view::npos || sp2 == sp1) return std::nullopt;
        req.method = request_line.substr(0, sp1);
        req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
        req.version = request_line.substr(sp2 + 1);
        // `head` excludes the final blank line, so the last field has no CRLF after it and its
        // npos ends the loop. A request without fields skips the loop.
        while (line_end != std::string_view::npos) {
            head.remove_prefix(line_end + 2);
            line_end = head.find("\r\n");
            std::string_view line = head.substr(0, line_end);
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            req.headers.emplace_back(std::string(line.substr(0, colon)),
                                     std::string(net::trim_ows(line.substr(colon + 1))));
        }
        buf.erase(0, head_end + 4);

        // Such a client holds its body back until it gets this interim reply, so it must go out
        // before the body is read or both sides would wait.
        if (iequals(req.header("Expect"), "100-continue") &&
            !send_all(c, "HTTP/1.1 100 Continue\r\n\r\n"))
            return std::nullopt;
        // Chunked coding takes precedence over Content-Length; with neither, the body stays empty.
        if (text::ascii_lower(req.header("Transfer-Encoding")).find("chunked") !=
            std::string::npos) {
            if (!read_chunked(c, buf, req.body)) return std::nullopt;
        } else if (req.has_header("Content-Length")) {
            size_t length = 0;
            try {
                length = std::stoul(req.header("Content-Length"));
            } catch (...) {
                return std::nullopt;
            }
            if (length > kMaxBody || !need(c, buf, length)) return std::nullopt;
            req.body = buf.substr(0, length);
            // Bytes left after the body are the start of a pipelined request and stay for the next
            // read.
            buf.erase(0, length);
        }
        return req;
    }

    // Answers one request; false when the connection must close afterwards.
    bool answer(Conn& c, const HttpRequest& req, const HttpReply& reply) {
        if (reply.delay.count() > 0 && !pause(reply.delay)) return false;
        // Tested after the delay, so a dropped reply can first keep the client waiting.
        if (reply.mode == ReplyMode::Drop) return false;

        bool close_after = reply.mode == ReplyMode::Truncate ||
                           iequals(req.header("Connection"), "close") || req.version == "HTTP/1.0";
        std::string_view phrase = net::reason_phrase(reply.status);
        std::string head =
            fmt::format("HTTP/1.1 {} {}\r\n", reply.status, phrase.empty() ? "Unknown" : phrase);
        for (const auto& [name, value] : reply.headers)
            head += fmt::format("{}: {}\r\n", name, value);
        // A Content-Length set by the test is sent as it stands, even if it differs from the
        // body's size.
        if (!find_field(reply.headers, "Content-Length"))
            head += fmt::format("Content-Length: {}\r\n", reply.body.size());
        if (close_after) head += "Connection: close\r\n";
        head += "\r\n";
        if (!send_all(c, head)) return false;

        // These replies end with the head, whatever `body` holds; for HEAD the length above still
        // describes it.
        bool no_body = req.method == "HEAD" || reply.status / 100 == 1 || reply.status == 204 ||
                       reply.status == 304;
        if (no_body) return !close_after;
        if (reply.body_delay.count() > 0 && !pause(reply.body_delay)) return false;
        std::string_view body = reply.body;
        if (reply.mode == ReplyMode::Truncate)
            body = body.substr(0, std::min(reply.truncate_at, body.size()));
        if (reply.drip.count() > 0) {
            // The pause comes before each byte, the first included: 5 bytes at 20 ms take at least
            // 100 ms.
            for (std::size_t i = 0; i < body.size(); ++i) {
                if (!pause(reply.drip) || !send_all(c, body.substr(i, 1))) return false;
            }
            return !close_after;
        }
        return send_all(c, body) && !close_after;
    }

    // A TLS client's first byte is a handshake record (22); anything else is plain HTTP.
    bool opens_with_tls(int fd) {
        unsigned char first = 0;
        for (;;) {
            if (!wait_fd(fd, POLLIN)) return false;
            // MSG_PEEK leaves the byte in the socket, for the TLS handshake or read_request() to
            // read again.
            const ssize_t n = ::recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n == 1) return first == 0x16;
            // A client that left counts as plain HTTP; read_request() then finds the end of the
            // stream and serve() closes the socket.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
        }
    }

    void serve(int fd) {
        Conn c{fd, nullptr};
        if (opens_with_tls(fd)) {
            // The TLS engine reads and writes the socket itself; it must never block there.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            // The engine waits through wait_fd(), so stop() can interrupt a handshake as well as
            // later reads and writes.
            c.tls = tls->accept(fd, [this, fd](short events) { return wait_fd(fd, events); });
            if (!c.tls) {
                ::close(fd);
                return;
            }
        }
        // Lives across requests, because one read may bring in the beginning of the next.
        std::string buf;
        while (!stopping) {
            std::optional<HttpRequest> req = read_request(c, buf);
            if (!req) break;
            // Called on the connection's own thread, so a handler shared by several clients must
            // cope with simultaneous calls.
            HttpReply reply = handler(*req);
            if (!answer(c, *req, reply)) break;
        }
        // The TLS object works on `fd`, so it goes before the descriptor is closed.
        c.tls.reset();
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    void reap_finished() {  // caller holds mu
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->done) {
                // `done` is the last thing the thread sets, so this join hardly waits although
                // `mu` is held.
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    void accept_loop() {
        while (wait_fd(listen_fd, POLLIN)) {
            int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            // The listening socket is non-blocking: if the client has gone since poll(), accept4()
            // fails and the loop waits again.
            if (fd < 0) continue;
            int one = 1;  // heads and bodies go out in separate writes
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mu);
            // Clearing finished threads at each accept keeps the list from growing with the number
            // of past connections.
            reap_finished();
            // A connection accepted while stop() begins is closed without starting a thread for
            // it.
            if (stopping) {
                ::close(fd);
                break;
            }
            Connection& conn = connections.emplace_back();
            conn.thread = std::thread([this, fd, &conn] {
                serve(fd);
                conn.done = true;
            });
        }
    }
};

LoopbackHttpServer::LoopbackHttpServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

Result<std::unique_ptr<LoopbackHttpServer>> LoopbackHttpServer::start(std::uint16_t port,
                                                                      HttpHandler handler,
                                                                      const std::string& ca_file) {
    // The TLS engine writes with plain write(): a client that hangs up in the middle of a reply
    // (one that gave up on a dripping body, say) must not end the process, as the program's own
    // start-up sees to for itself.
    static std::once_flag no_sigpipe;
    // Ignoring the signal holds for the whole process and is not undone by stop(); failed writes
    // then return EPIPE.
    std::call_once(no_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });
    auto state = std::make_unique<State>();
    state->handler = std::move(handler);
    auto tls = LoopbackTls::create(ca_file);
    if (!tls) return make_error(fmt::format("TLS: {}", tls.error()));
    state->tls = tls.take();
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return make_error(fmt::format("pipe: {}", std::strerror(errno)));
    state->wake_read = pipe_fds[0];
    state->wake_write = pipe_fds[1];

    state->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (state->listen_fd < 0) return make_error(fmt::format("socket: {}", std::strerror(errno)));
    int one = 1;
    ::setsockopt(state->listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(state->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return make_error(fmt::format("bind 127.0.0.1:{}: {}", port, std::strerror(errno)));
    if (::listen(state->listen_fd, 64) != 0)
        return make_error(fmt::format("listen: {}", std::strerror(errno)));
    // With port 0 the kernel picks a free port, so the real number is read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(state->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    state->port = ntohs(addr.sin_port);

    // Moving the unique_ptr leaves the State where it is, so the listener's pointer remains valid.
    // Clients may connect before that thread runs, as listen() already queues them.
    State* s = state.get();
    s->listener = std::thread([s] { s->accept_loop(); });
    return std::unique_ptr<LoopbackHttpServer>(new LoopbackHttpServer(std::move(state)));
}

std::uint16_t LoopbackHttpServer::port() const {
    return state_->port;
}

std::string LoopbackHttpServer::base_url() const {
    return fmt::format("http://127.0.0.1:{}", state_->port);
}

std::string LoopbackHttpServer::tls_base_url() const {
    return fmt::format("https://127.0.0.1:{}", state_->port);
}

const std::string& LoopbackHttpServer::ca_file() const {
    return state_->tls->ca_file();
}

// Must not be called from a handler: it joins the connection threads, and a thread cannot join
// itself.
void LoopbackHttpServer::stop() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mu);
        // Later calls return here, so the destructor does nothing more after an explicit stop().
        // Setting the flag under `mu` keeps pause() from missing the notification.
        if (s.stopping.exchange(true)) return;
    }
    s.cv.notify_all();
    // One byte is enough for all threads, since it stays in the pipe and every poll sees it.
    char byte = 1;
    (void)!::write(s.wake_write, &byte, 1);
    // The listener goes first, so no connection can be added after the list is taken.
    if (s.listener.joinable()) s.listener.join();
    // Joined outside the lock: connection threads take it to sleep through delays.
    std::list<State::Connection> connections;
    {
        std::lock_guard lock(s.mu);
        connections.swap(s.connections);
    }
    for (auto& conn : connections) conn.thread.join();
}

}  // namespace zemlo::test
