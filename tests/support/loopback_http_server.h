#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

// A minimal HTTP/1.1 server on 127.0.0.1 for tests and the fake cloud: one thread per
// connection, keep-alive, Content-Length and chunked request bodies. The same port also speaks
// TLS, with certificates of a throwaway authority (loopback_tls.h) that clients trust through
// SSL_CERT_FILE. Free of any test framework so developer programs can compile it too.
namespace zemlo::test {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string version;
    HttpFields headers;  // in arrival order, names as sent
    std::string body;    // decoded from chunks when chunked

    std::string path() const;                         // the target without its query
    std::string header(std::string_view name) const;  // first match, any case; empty when absent
    bool has_header(std::string_view name) const;
};

enum class ReplyMode {
    Normal,
    Drop,      // close the connection without answering
    Truncate,  // announce the whole body, send `truncate_at` bytes of it, then close
};

struct HttpReply {
    int status = 200;
    HttpFields headers;  // Content-Length is added unless given
    std::string body;
    std::chrono::milliseconds delay{0};       // before anything is sent
    std::chrono::milliseconds body_delay{0};  // between the head and the body
    std::chrono::milliseconds drip{0};        // when set, the body goes one byte per interval
    ReplyMode mode = ReplyMode::Normal;
    size_t truncate_at = 0;

    static HttpReply text(int status, std::string body);
    static HttpReply json(int status, std::string body);
    static HttpReply redirect(int status, std::string location);
    static HttpReply drop();
    static HttpReply truncated(int status, std::string body, size_t sent_bytes);
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

class LoopbackHttpServer {
public:
    // Listens on 127.0.0.1:`port` (0 picks a free port); `handler` runs on connection threads.
    // The authority's certificate goes to `ca_file`, or to a private temporary file.
    static Result<std::unique_ptr<LoopbackHttpServer>> start(std::uint16_t port,
                                                             HttpHandler handler,
                                                             const std::string& ca_file = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const;
    std::string base_url() const;      // "http://127.0.0.1:PORT"
    std::string tls_base_url() const;  // "https://127.0.0.1:PORT"
    // The PEM file of the authority behind the server's certificates.
    const std::string& ca_file() const;

    // Closes the listener and every connection, waiting for their threads; idempotent.
    void stop();

    struct State;

private:
    explicit LoopbackHttpServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace zemlo::test
