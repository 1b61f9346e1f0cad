#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "support/loopback_http_server.h"

namespace zemlo::test {

// A scripted loopback HTTP server for native tests: it records every request and answers from
// replies set per path (the query is ignored when matching), else from the default reply.
class FakeHttpServer {
public:
    static Result<std::unique_ptr<FakeHttpServer>> start();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    std::uint16_t port() const;
    std::string base_url() const;                  // "http://127.0.0.1:PORT"
    std::string url(std::string_view path) const;  // base_url() + path
    std::string host() const;                      // "127.0.0.1:PORT"; TLS on the same port
    const std::string& ca_file() const;            // trust it through SSL_CERT_FILE

    // Every request to `path` gets `reply`, once the one-shot replies of that path are used up.
    void reply(std::string path, HttpReply reply);
    // Queued replies for the next requests to `path`, in order, ahead of the standing one.
    void reply_once(std::string path, HttpReply reply);
    // For paths without a reply; at first a 404 with the text "not found".
    void set_default_reply(HttpReply reply);
    // Makes the replies to paths without a reply of their own from each request (an echo, say).
    void set_default_handler(HttpHandler handler);
    // Holds each request to `path` until `count` of them have arrived, then all are answered: the
    // proof that the callers did not wait for each other. A request still waiting after 10 s is
    // answered 504 "held alone", so a test of callers that queue fails instead of hanging.
    void gather(std::string path, size_t count);

    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requests_to(std::string_view path) const;
    size_t request_count() const;
    // True once `count` requests have arrived, false when `timeout` passes first.
    bool wait_for_requests(size_t count, std::chrono::milliseconds timeout) const;

    // Forgets recorded requests and every reply set so far.
    void reset();

private:
    FakeHttpServer() = default;
    HttpReply handle(const HttpRequest& request);

    struct Gathering {
        size_t count = 0;
        size_t arrived = 0;
    };

    mutable std::mutex mu_;
    mutable std::condition_variable arrived_;
    std::vector<HttpRequest> requests_;
    std::map<std::string, HttpReply, std::less<>> standing_;
    std::map<std::string, std::deque<HttpReply>, std::less<>> once_;
    HttpReply default_reply_ = HttpReply::text(404, "not found");
    HttpHandler default_handler_;
    std::map<std::string, std::shared_ptr<Gathering>, std::less<>> gatherings_;
    bool stopping_ = false;
    std::unique_ptr<LoopbackHttpServer> server_;  // last: stopped before the state above goes
};

}  // namespace zemlo::test
