/*
 * Runs the fake cloud behind a real HTTP server on the loopback address and talks to it through
 * the program's own HTTP client. The tests steer it through its control paths, which script
 * replies, list the recorded requests and reset the state. Each test starts its own server and
 * cloud, so scripts and logs do not carry over.
 */
#include <gtest/gtest.h>

#include "core/json.h"
#include "fake_cloud.h"
#include "net/http.h"
#include "support/loopback_http_server.h"

namespace zemlo::fake_cloud {
namespace {

// The fake cloud as end-to-end runs use it: scripted replies through its control endpoint.
class FakeCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a proxy set, requests to the loopback server could be sent elsewhere.
        unsetenv("http_proxy");
        unsetenv("https_proxy");
        // Port 0 lets the system pick a free one, so the base address can be built only after the
        // start.
        auto s = test::LoopbackHttpServer::start(
            0, [this](const test::HttpRequest& r) { return cloud.handle(r); });
        ASSERT_TRUE(s.ok()) << s.error();
        server = s.take();
        base = "http://127.0.0.1:" + std::to_string(server->port());
    }

    // The outcome is either a response, whatever its status, or a failure when no reply arrived.
    net::Outcome post(const std::string& path, const std::string& body) {
        net::Request request;
        request.method = "POST";
        request.url = base + path;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = body;
        return net::perform(request);
    }

    net::Outcome get(const std::string& path) {
        net::Request request;
        request.url = base + path;
        return net::perform(request);
    }

    // Declared before the server, whose handler calls into it: members are destroyed in reverse
    // order, so the server goes first.
    FakeCloud cloud;
    std::unique_ptr<test::LoopbackHttpServer> server;
    std::string base;
};

TEST_F(FakeCloudTest, ScriptedRepliesTakePrecedenceAndCanBeCounted) {
    cloud.add_handler("/chatWithAI", [](const test::HttpRequest&) {
        return test::HttpReply::json(200, R"({"ok":true,"reply":"stateful"})");
    });
    auto plain = post("/chatWithAI", "{}");
    ASSERT_TRUE(std::holds_alternative<net::Response>(plain));
    EXPECT_EQ(std::get<net::Response>(plain).body, R"({"ok":true,"reply":"stateful"})");

    // "times":1 limits the script to one request: the next post gets 503 "busy", and the one after
    // it reaches the handler again.
    auto set =
        post("/__control/script",
             R"({"method":"POST","path":"/chatWithAI","status":503,"body":"busy","times":1})");
    ASSERT_EQ(std::get<net::Response>(set).status, 200);
    auto scripted = post("/chatWithAI", "{}");
    EXPECT_EQ(std::get<net::Response>(scripted).status, 503);
    EXPECT_EQ(std::get<net::Response>(scripted).body, "busy");
    // Used up: the stateful handler answers again.
    EXPECT_EQ(std::get<net::Response>(post("/chatWithAI", "{}")).status, 200);
}

TEST_F(FakeCloudTest, DroppedConnectionsAndUnknownFunctions) {
    (void)post("/__control/script", R"({"path":"/getNews","drop":true})");
    auto dropped = post("/getNews", "{}");
    // A dropped connection has no status to report, so it must come back as a failure; ASSERT
    // guards the std::get below.
    ASSERT_TRUE(std::holds_alternative<net::Failure>(dropped));
    EXPECT_EQ(std::get<net::Failure>(dropped).kind, net::FailureKind::Send);

    auto unknown = post("/nope", "{}");
    const auto& r = std::get<net::Response>(unknown);
    EXPECT_EQ(r.status, 404);
    auto body = json::parse_strict(r.body);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body.value()["ok"], false);
    EXPECT_EQ(body.value()["code"], "NOT_FOUND");
}

TEST_F(FakeCloudTest, RecordsRequestsAndResets) {
    (void)post("/getNews", R"({"limit":3})");
    auto log = get("/__control/requests");
    auto requests = json::parse_strict(std::get<net::Response>(log).body);
    ASSERT_TRUE(requests.ok());
    // Exactly one entry, although reading the log is a request too: control calls are not
    // recorded. The path has no handler here and is logged all the same.
    ASSERT_EQ(requests.value().size(), 1u);
    EXPECT_EQ(requests.value()[0]["method"], "POST");
    EXPECT_EQ(requests.value()[0]["path"], "/getNews");
    EXPECT_EQ(requests.value()[0]["body"], R"({"limit":3})");
    // Sent as "Content-Type"; the log keeps header names in lower case.
    EXPECT_EQ(requests.value()[0]["headers"]["content-type"], "application/json");

    (void)post("/__control/reset", "{}");
    log = get("/__control/requests");
    // Neither the reset nor this read leaves an entry behind.
    EXPECT_EQ(std::get<net::Response>(log).body, "[]");
}

}  // namespace
}  // namespace zemlo::fake_cloud
