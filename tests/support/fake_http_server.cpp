/*
 * Scripts the replies of a loopback server whose connection threads all call handle(). That method
 * records the request, holds it if its path is being gathered, then picks the first match among
 * one-shot reply, standing reply, default handler and default reply. One mutex guards the script
 * and the record, and one condition variable serves both tests waiting for requests and requests
 * waiting for each other.
 */
#include "support/fake_http_server.h"

#include <fmt/format.h>

namespace zemlo::test {

Result<std::unique_ptr<FakeHttpServer>> FakeHttpServer::start() {
    std::unique_ptr<FakeHttpServer> fake(new FakeHttpServer());
    // The handler keeps this raw pointer, which stays valid when the unique_ptr is moved to the
    // caller. A request may arrive before `server_` is assigned below, so handle() must not use
    // `server_`.
    FakeHttpServer* self = fake.get();
    auto server =
        LoopbackHttpServer::start(0, [self](const HttpRequest& r) { return self->handle(r); });
    if (!server.ok()) return server.take_error();
    fake->server_ = server.take();
    return fake;
}

FakeHttpServer::~FakeHttpServer() {
    {
        std::lock_guard lock(mu_);
        // Set under the lock so that a gathered request cannot miss it between its check and its
        // wait. Those requests must be released before stop(), which joins the threads they run
        // on.
        stopping_ = true;
    }
    arrived_.notify_all();
    if (server_) server_->stop();
}

std::uint16_t FakeHttpServer::port() const {
    return server_->port();
}

std::string FakeHttpServer::base_url() const {
    return server_->base_url();
}

std::string FakeHttpServer::url(std::string_view path) const {
    return base_url() + std::string(path);
}

std::string FakeHttpServer::host() const {
    return fmt::format("127.0.0.1:{}", port());
}

const std::string& FakeHttpServer::ca_file() const {
    return server_->ca_file();
}

void FakeHttpServer::reply(std::string path, HttpReply reply) {
    std::lock_guard lock(mu_);
    standing_.insert_or_assign(std::move(path), std::move(reply));
}

void FakeHttpServer::reply_once(std::string path, HttpReply reply) {
    std::lock_guard lock(mu_);
    once_[std::move(path)].push_back(std::move(reply));
}

void FakeHttpServer::set_default_reply(HttpReply reply) {
    std::lock_guard lock(mu_);
    default_reply_ = std::move(reply);
}

void FakeHttpServer::set_default_handler(HttpHandler handler) {
    std::lock_guard lock(mu_);
    default_handler_ = std::move(handler);
}

void FakeHttpServer::gather(std::string path, size_t count) {
    std::lock_guard lock(mu_);
    // Replaces the gathering with a new count from zero; requests already held keep waiting on the
    // old one.
    gatherings_.insert_or_assign(std::move(path), std::make_shared<Gathering>(Gathering{count, 0}));
}

std::vector<HttpRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<HttpRequest> FakeHttpServer::requests_to(std::string_view path) const {
    std::lock_guard lock(mu_);
    std::vector<HttpRequest> out;
    for (const auto& r : requests_) {
        if (r.path() == path) out.push_back(r);
    }
    return out;
}

size_t FakeHttpServer::request_count() const {
    std::lock_guard lock(mu_);
    return requests_.size();
}

bool FakeHttpServer::wait_for_requests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mu_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void FakeHttpServer::reset() {
    std::lock_guard lock(mu_);
    requests_.clear();
    standing_.clear();
    once_.clear();
    gatherings_.clear();
    default_reply_ = HttpReply::text(404, "not found");
    default_handler_ = nullptr;
}

HttpReply FakeHttpServer::handle(const HttpRequest& request) {
    std::unique_lock lock(mu_);
    requests_.push_back(request);
    arrived_.notify_all();
    std::string path = request.path();
    if (auto it = gatherings_.find(path); it != gatherings_.end()) {
        // The wait releases `mu_`, so reset() or gather() may drop the map entry meanwhile; this
        // copy keeps the counters alive.
        const std::shared_ptr<Gathering> gathering = it->second;
        // With a count of 2, the first request waits at 1 and the second releases both. The
        // counter is not set back, so a third passes straight through.
        ++gathering->arrived;
        arrived_.notify_all();
        const bool together = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
            return stopping_ || gathering->arrived >= gathering->count;
        });
        if (!together || stopping_) return HttpReply::text(504, "held alone");
    }
    if (auto it = once_.find(path); it != once_.end() && !it->second.empty()) {
        HttpReply reply = std::move(it->second.front());
        it->second.pop_front();
        return reply;
    }
    if (auto it = standing_.find(path); it != standing_.end()) return it->second;
    // Runs with `mu_` held: the handler must not call methods of this object that lock it.
    if (default_handler_) return default_handler_(request);
    return default_reply_;
}

}  // namespace zemlo::test
