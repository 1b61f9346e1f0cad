#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scripts.h"
#include "support/loopback_http_server.h"

namespace zemlo::fake_cloud {

using Handler = std::function<test::HttpReply(const test::HttpRequest&)>;

// The fake cloud's request router. Order: the control endpoints under /__control/, then
// scripted replies, then the stateful handler registered for the path, then a 404 envelope.
class FakeCloud {
public:
    // Registers the stateful handler of `path` (the query is not part of it). Call before serving.
    void add_handler(std::string path, Handler handler);
    // Registers the handler of every path that starts with `prefix` and has no handler of its own.
    void add_prefix_handler(std::string prefix, Handler handler);
    // Registers the control endpoint "/__control/{name}".
    void add_control(std::string name, Handler handler);

    test::HttpReply handle(const test::HttpRequest& request);

private:
    test::HttpReply control(const test::HttpRequest& request);
    void record(const test::HttpRequest& request);
    test::HttpReply by_prefix(const test::HttpRequest& request, const std::string& path);

    ScriptBook scripts_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::vector<std::pair<std::string, Handler>> prefix_handlers_;
    std::map<std::string, Handler, std::less<>> controls_;
    std::mutex log_mu_;
    std::vector<test::HttpRequest> log_;
    // Every credential that crossed the fake (kept across resets), so the end-to-end suites can
    // check that none of them shows up in the program's logs.
    std::set<std::string> secrets_;
    void note_secrets(const test::HttpRequest& request, const test::HttpReply& reply);
};

}  // namespace zemlo::fake_cloud
