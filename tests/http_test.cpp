/*
 * Sends requests through perform() to servers on the loopback address and looks at both ends: what
 * the server recorded and the Outcome the caller got. An Outcome holds a Response or a Failure,
 * and as_response() and as_failure() unwrap the expected one. The kind of a Failure tells how far
 * the request came: Build before anything is sent, Send before a response head arrived, ReadBody
 * after it. HttpTest gives each test its own fake server, the stall test uses raw sockets, and the
 * last two tests check status texts and header rules without a network.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/headers.h"
#include "net/http.h"
#include "net/status.h"
#include "support/fake_http_server.h"
#include "support/raw_server.h"

namespace zemlo::net {
namespace {

using std::chrono::milliseconds;
using test::FakeHttpServer;
using test::HttpReply;
using test::ScopedEnv;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// An unexpected failure is recorded with its message, and an empty Response is returned so that
// the test can go on; the checks after it may then fail as well.
Response as_response(const Outcome& outcome) {
    if (const auto* failure = std::get_if<Failure>(&outcome)) {
        ADD_FAILURE() << "request failed: " << failure->message;
        return {};
    }
    return std::get<Response>(outcome);
}

// The mirror image of as_response(): a response of any status counts as success here, also a 404
// or 503, since a Failure stands for an exchange that did not complete.
Failure as_failure(const Outcome& outcome) {
    if (const auto* failure = std::get_if<Failure>(&outcome)) return *failure;
    ADD_FAILURE() << "request succeeded with status " << std::get<Response>(outcome).status;
    return {};
}

// Members are destroyed in reverse order, so the server goes before the proxy variables are put
// back. They are cleared before SetUp() runs, hence before the server starts.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = FakeHttpServer::start();
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = started.take();
    }

    FakeHttpServer& fake() { return *server_; }

    // Sets the address alone; a test that needs another method, headers or a body fills them in
    // afterwards.
    Request get(std::string_view path) {
        Request r;
        r.url = fake().url(path);
        return r;
    }

    // Loopback requests must not wander to a proxy the machine happens to configure.
    ScopedEnv env_{{{"http_proxy", std::nullopt},
                    {"https_proxy", std::nullopt},
                    {"HTTPS_PROXY", std::nullopt},
                    {"all_proxy", std::nullopt},
                    {"ALL_PROXY", std::nullopt},
                    {"no_proxy", std::nullopt},
                    {"NO_PROXY", std::nullopt}}};
    std::unique_ptr<FakeHttpServer> server_;
};

TEST_F(HttpTest, SendsMethodHeadersAndBodyExactly) {
    // The length is given because the text holds a NUL: 7 bytes of JSON, then NUL, 0xff, CR, LF
    // and 0x01 make 12. Without it the string would stop after 7. The Content-Length check below
    // relies on this number.
    std::string body("{\"a\":1}\0\xff\r\n\x01", 12);
    Request r;
    r.method = "POST";
    r.url = fake().url("/chatWithAI?x=1&y=%E4%B8%AD");
    // UTF-8 bytes and a tab inside a value must pass unchanged, and an empty value must still send
    // its header. libcurl drops a header written as "Name:" with nothing after it, so this case
    // needs its own handling.
    r.headers = {{"Content-Type", "application/json"},
                 {"Authorization", "Bearer tok\xe4\xb8\xad\ten"},
                 {"X-Empty", ""}};
    r.body = body;
    (void)as_response(perform(r));

    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& got = requests[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/chatWithAI?x=1&y=%E4%B8%AD");
    EXPECT_EQ(got.header("content-type"), "application/json");
    EXPECT_EQ(got.header("AUTHORIZATION"), "Bearer tok\xe4\xb8\xad\ten");
    // Checked apart from the value, since header() also gives "" for a header that is absent.
    EXPECT_TRUE(got.has_header("x-empty"));
    EXPECT_EQ(got.header("X-Empty"), "");
    EXPECT_EQ(got.header("Content-Length"), "12");
    EXPECT_EQ(got.body, body);
}

TEST_F(HttpTest, LargeBodyWithoutContentTypeGoesOutAsIs) {
    // libcurl on its own would label it a form and hold it back for a 100 Continue.
    Request r;
    r.method = "POST";
    r.url = fake().url("/upload");
    // 2 << 20 is 2,097,152 bytes, large enough for libcurl's own Expect handling to come into
    // play. The zero byte at index 5 would cut the body short if its length were taken from a C
    // string.
    r.body.assign(2 << 20, 'z');
    r.body[5] = '\0';
    (void)as_response(perform(r));

    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].has_header("Content-Type"));
    EXPECT_FALSE(requests[0].has_header("Expect"));
    EXPECT_EQ(requests[0].body, r.body);
}

TEST_F(HttpTest, MethodsCarryTheirBodies) {
    struct Case {
        std::string method;
        std::string body;
        std::string content_length;  // "" = absent
    };
    // An empty body still announces a length of 0 for PUT and POST, but GET, DELETE and OPTIONS
    // then send no length at all. With a body, GET and DELETE carry it and its length like the
    // others.
    const std::vector<Case> cases = {
        {"GET", "", ""},  {"GET", "q", "1"},   {"DELETE", "", ""}, {"DELETE", "{}", "2"},
        {"PUT", "", "0"}, {"PATCH", "p", "1"}, {"POST", "", "0"},  {"OPTIONS", "", ""},
    };
    for (const auto& c : cases) {
        // Clears the previous turn's request, so that the count of one and index 0 refer to this
        // turn.
        fake().reset();
        Request r = get("/m");
        r.method = c.method;
        r.body = c.body;
        (void)as_response(perform(r));
        auto requests = fake().requests();
        ASSERT_EQ(requests.size(), 1u) << c.method;
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].body, c.body) << c.method;
        EXPECT_EQ(requests[0].header("Content-Length"), c.content_length) << c.method;
    }
}

TEST_F(HttpTest, ReturnsStatusHeadersAndBinaryBody) {
    // Nine bytes take in the NUL in the middle and the literal's closing one, so the body has a
    // zero byte at its end too; both must come back.
    HttpReply reply = HttpReply::json(503, std::string("{\"e\":\0\xff}", 9));
    reply.headers.emplace_back("X-Trace", "abc");
    reply.headers.emplace_back("X-Trace", "second");
    fake().reply("/busy", reply);

    Response res = as_response(perform(get("/busy")));
    // An error status is still a Response, with its headers and body intact; is_success() is what
    // tells it from a good one.
    EXPECT_EQ(res.status, 503);
    EXPECT_FALSE(res.is_success());
    EXPECT_EQ(res.body, reply.body);
    EXPECT_EQ(res.header("content-type"), "application/json");
    // For a repeated header the lookup returns the first value, and the case of the name does not
    // matter.
    EXPECT_EQ(res.header("x-trace"), "abc");
    EXPECT_TRUE(res.has_header("X-TRACE"));
    EXPECT_FALSE(res.has_header("X-Missing"));
    // An absent header reads as an empty text, so has_header() is needed to tell it from one that
    // was sent empty.
    EXPECT_EQ(res.header("X-Missing"), "");
}

TEST_F(HttpTest, InterimContinueIsNotTheResponse) {
    fake().reply("/c", HttpReply::text(201, "made"));
    Request r = get("/c");
    r.method = "POST";
    // Asks the server for a 100 Continue before the body. The status and headers reported must be
    // those of the final 201, not of the interim head.
    r.headers = {{"Expect", "100-continue"}};
    r.body = "x";
    Response res = as_response(perform(r));
    EXPECT_EQ(res.status, 201);
    EXPECT_TRUE(res.is_success());
    EXPECT_EQ(res.body, "made");
    EXPECT_EQ(res.header("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(HttpTest, RedirectIsReturnedNotFollowed) {
    for (int status : {301, 302, 303, 307, 308}) {
        fake().reset();
        // The target would answer 200, so following the redirect would show both in the status and
        // as a second request. Not following also means the Authorization header is not carried to
        // another address.
        fake().reply("/old", HttpReply::redirect(status, fake().url("/new")));
        fake().reply("/new", HttpReply::text(200, "followed"));
        Request r = get("/old");
        r.method = "POST";
        r.headers = {{"Authorization", "Bearer secret"}};
        Response res = as_response(perform(r));
        EXPECT_EQ(res.status, status);
        EXPECT_EQ(res.header("Location"), fake().url("/new"));
        EXPECT_EQ(fake().request_count(), 1u) << status;
    }
}

TEST_F(HttpTest, OnlyHttpAndHttpsUrlsAreAccepted) {
    const std::string port = std::to_string(fake().port());
    // Other schemes, a missing scheme, a blank in the host, an empty address and an embedded NUL
    // all end as Build failures. The last piece needs its length of 4, or the NUL would end it at
    // "/a".
    const std::vector<std::string> urls = {
        "ftp://127.0.0.1:" + port + "/x",
        "file:///etc/passwd",
        "gopher://127.0.0.1:" + port + "/",
        "ws://127.0.0.1:" + port + "/",
        "127.0.0.1:" + port + "/no-scheme",
        "http://bad host/",
        "",
        std::string("http://127.0.0.1:") + port + std::string("/a\0b", 4),
    };
    for (const auto& url : urls) {
        Request r;
        r.url = url;
        Failure f = as_failure(perform(r));
        EXPECT_EQ(f.kind, FailureKind::Build) << url << ": " << f.message;
        EXPECT_FALSE(f.status.has_value());
    }
    // Has to stand before the request below, which does reach the server.
    EXPECT_EQ(fake().request_count(), 0u);

    // The scheme is compared without regard to case. No reply is set for "/ok", so the 404 is the
    // fake server's own and proves that the request got there.
    Request upper = get("/ok");
    upper.url = "HTTP://127.0.0.1:" + port + "/ok";
    EXPECT_EQ(as_response(perform(upper)).status, 404);
}

TEST_F(HttpTest, BadHeadersAreRefusedWithoutShowingTheValue) {
    // Line breaks would let a value start a header of its own, and a NUL could cut it short. The
    // last three rows have a good value and a bad name: a blank, a colon, nothing at all.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Authorization", "Bearer s3cr3t\r\nX-Injected: 1"},
        {"Authorization", "Bearer s3cr3t\n"},
        {"X-Key", std::string("s3cr3t\0", 7)},
        {"X-Key", "s3cr3t\x7f"},
        {"X-Key", "s3cr3t\x01"},
        {"Bad Name", "s3cr3t"},
        {"X-Key:", "s3cr3t"},
        {"", "s3cr3t"},
    };
    for (const auto& [name, value] : bad) {
        Request r = get("/h");
        // The bad header comes second, so the check has to look past a good first one.
        r.headers = {{"Content-Type", "text/plain"}, {name, value}};
        Failure f = as_failure(perform(r));
        EXPECT_EQ(f.kind, FailureKind::Build) << name;
        // Messages may end up in logs, so the value must not appear, even in part. A valid name is
        // quoted to show which header was refused.
        EXPECT_THAT(f.message, Not(HasSubstr("s3cr3t")));
        if (is_valid_header_name(name)) {
            EXPECT_THAT(f.message, HasSubstr(name));
        }
    }
    Request r = get("/h");
    // A blank would split the request line, so the method is checked before sending as well.
    r.method = "GE T";
    EXPECT_EQ(as_failure(perform(r)).kind, FailureKind::Build);
    EXPECT_EQ(fake().request_count(), 0u);
}

TEST_F(HttpTest, SendFailuresHappenBeforeAnyResponse) {
    // Takes the port of a server that is gone by the end of the block, which gives a number nobody
    // is likely to be listening on.
    std::uint16_t closed_port;
    {
        auto other = FakeHttpServer::start();
        ASSERT_TRUE(other.ok());
        closed_port = other.value()->port();
    }
    fake().reply("/drop", HttpReply::drop());

    // Three ways to fail before a head arrives: a refused connection, one closed without an
    // answer, and a TLS handshake with a server that speaks plain HTTP.
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(closed_port) + "/refused",
        fake().url("/drop"),
        "https://127.0.0.1:" + std::to_string(fake().port()) + "/not-tls",
    };
    for (const auto& url : urls) {
        Request r;
        r.url = url;
        Failure f = as_failure(perform(r));
        EXPECT_EQ(f.kind, FailureKind::Send) << url << ": " << f.message;
        EXPECT_THAT(f.message, StartsWith("error sending request: "));
        // No head was read, so there is no status to report, in contrast to the body failures in
        // the next test.
        EXPECT_FALSE(f.status.has_value());
        EXPECT_FALSE(f.timed_out);
    }
}

TEST_F(HttpTest, BodyFailuresKeepTheStatus) {
    // The head announces 1000 bytes and 10 follow. Ending early must be an error, not a short body
    // passed off as complete.
    fake().reply("/short", HttpReply::truncated(200, std::string(1000, 'a'), 10));
    fake().reply("/empty", HttpReply::truncated(502, "gone soon", 0));

    Failure shortened = as_failure(perform(get("/short")));
    EXPECT_EQ(shortened.kind, FailureKind::ReadBody) << shortened.message;
    EXPECT_THAT(shortened.message, StartsWith("error reading response body: "));
    EXPECT_EQ(shortened.status, 200);

    // Even when no body byte arrives, the head did, so the failure is a ReadBody one and keeps the
    // 502.
    Failure empty = as_failure(perform(get("/empty")));
    EXPECT_EQ(empty.kind, FailureKind::ReadBody) << empty.message;
    EXPECT_EQ(empty.status, 502);
}

// The head promises far more than is ever sent: only a limit applied while receiving can end the
// transfer with "response too large" rather than waiting for, or holding, the whole body.
TEST_F(HttpTest, BodiesPastTheLimitEndWhileArriving) {
    // Really sends 2 MiB, twice the limit of 1 MiB set below, under a head that promises
    // 10,000,000,000 bytes.
    HttpReply endless = HttpReply::truncated(200, std::string(2 << 20, 'a'), 2 << 20);
    endless.headers = {{"Content-Length", "10000000000"}};
    fake().reply("/endless", endless);
    fake().reply("/exact", HttpReply::text(200, std::string(1000, 'b')));

    // The limit has to hold both when the body is collected in the response and when it is passed
    // on piece by piece.
    for (const bool streamed : {false, true}) {
        Request r = get("/endless");
        r.max_body_bytes = 1 << 20;
        size_t sunk = 0;
        if (streamed)
            r.body_sink = [&sunk](std::string_view piece, int) {
                sunk += piece.size();
                return true;
            };
        Failure f = as_failure(perform(r));
        EXPECT_EQ(f.kind, FailureKind::ReadBody) << f.message;
        EXPECT_EQ(f.message, "error reading response body: response too large");
        EXPECT_TRUE(f.too_large);
        // Pieces beyond the limit must not reach the sink. In the turn without a sink the count
        // stays 0 and this holds by itself.
        EXPECT_LE(sunk, size_t{1} << 20);
    }

    Request exact = get("/exact");
    // The limit is inclusive: a body of exactly 1000 bytes passes a limit of 1000.
    exact.max_body_bytes = 1000;
    EXPECT_EQ(as_response(perform(exact)).body.size(), 1000u);
}

// The server holds its answer far beyond the time-out (it lets go when the test ends), so only
// the time-out can end these requests.
TEST_F(HttpTest, TimeoutEndsTheWaitWhereItHappens) {
    HttpReply slow_head = HttpReply::text(200, "late");
    slow_head.delay = milliseconds(600'000);
    HttpReply slow_body = HttpReply::text(200, "late");
    slow_body.body_delay = milliseconds(600'000);
    fake().reply("/slow-head", slow_head);
    fake().reply("/slow-body", slow_body);

    struct Case {
        std::string path;
        FailureKind kind;
    };
    // The same time-out gives a different kind depending on where the wait was: Send while the
    // head is outstanding, ReadBody once it has come.
    for (const auto& c :
         {Case{"/slow-head", FailureKind::Send}, Case{"/slow-body", FailureKind::ReadBody}}) {
        Request r = get(c.path);
        // Long enough for the head of "/slow-body" to arrive on a loaded machine under a sanitizer.
        r.total_timeout = milliseconds(1500);
        Failure f = as_failure(perform(r));
        EXPECT_EQ(f.kind, c.kind) << c.path << ": " << f.message;
        EXPECT_TRUE(f.timed_out) << c.path;
    }

    // The counterpart: a delay of 300 ms with no time-out set on the request is simply waited out.
    HttpReply brief = HttpReply::text(200, "waited");
    brief.delay = milliseconds(300);
    fake().reply("/brief", brief);
    EXPECT_EQ(as_response(perform(get("/brief"))).body, "waited");
}

// A peer that goes quiet ends the request after the stall limit wherever it stops; one that keeps
// moving, however slowly, is never cut off.
TEST(HttpStall, QuietPeersEndAndSlowOnesDoNot) {
    // Shortens the stall limit to 300 ms for this test, so that a quiet peer is noticed quickly.
    test::ScopedStallLimit limit(milliseconds(300));
    auto silent = test::RawServer::silent();
    ASSERT_TRUE(silent.ok()) << silent.error();
    const auto started = std::chrono::steady_clock::now();
    Request r;
    r.url = silent.value()->url();
    Failure f = as_failure(perform(r));
    EXPECT_EQ(f.kind, FailureKind::Send);
    EXPECT_TRUE(f.timed_out);
    EXPECT_EQ(f.message, "error sending request: no data moved for 300 ms");
    // A generous bound, so a loaded machine does not fail the test; it rules out that some far
    // longer time-out ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    // Head and 12 body bytes, one every 100 ms; the server stops after `sent` of them.
    const auto trickle = [](size_t sent) {
        return test::RawServer::start([sent](int fd, const std::atomic<bool>& stopping) {
            (void)test::drain_for(fd, 1000);
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n";
            (void)!::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            // Twelve bytes take at least 1.2 s, four times the stall limit, yet each gap is about
            // 100 ms. That passes just if the limit restarts with every byte. Checking the stop
            // flag lets the server end early.
            for (size_t i = 0; i < sent && !stopping; ++i) {
                std::this_thread::sleep_for(milliseconds(100));
                (void)!::send(fd, "x", 1, MSG_NOSIGNAL);
            }
            // Keeps the connection open after the last byte. Closing it would make the four-byte
            // case a truncated body instead of a silent peer.
            while (!stopping && test::drain_for(fd, 50)) {
            }
        });
    };
    auto moving = trickle(12);
    ASSERT_TRUE(moving.ok()) << moving.error();
    r.url = moving.value()->url();
    EXPECT_EQ(as_response(perform(r)).body, std::string(12, 'x'));

    // Goes quiet after 4 of the 12 promised bytes. The head has arrived by then, so the stall is a
    // ReadBody failure, unlike the silent server above.
    auto stops = trickle(4);
    ASSERT_TRUE(stops.ok()) << stops.error();
    r.url = stops.value()->url();
    f = as_failure(perform(r));
    EXPECT_EQ(f.kind, FailureKind::ReadBody);
    EXPECT_TRUE(f.timed_out);
    EXPECT_EQ(f.message, "error reading response body: no data moved for 300 ms");
}

TEST_F(HttpTest, TextIsLossyUtf8) {
    fake().reply("/t", HttpReply::text(200, "ok \xff\xfe \xe4\xb8\xad \xe4\xb8"));
    Response res = as_response(perform(get("/t")));
    EXPECT_EQ(res.body, "ok \xff\xfe \xe4\xb8\xad \xe4\xb8");
    // The body keeps its raw bytes; the replacement happens in the text alone. 0xff and 0xfe give
    // one U+FFFD each, the whole character stays, and the two bytes of a cut-off character
    // together give one.
    EXPECT_EQ(res.text_lossy(), "ok \uFFFD\uFFFD \u4e2d \uFFFD");
}

TEST_F(HttpTest, ProxyComesFromTheEnvironment) {
    // A proxy is sent the full address as request target, so the reply is registered under it.
    // Names ending in .invalid never resolve, so this answer can come just through the proxy.
    fake().reply("http://zemlo-proxy-test.invalid/path", HttpReply::text(200, "via proxy"));
    {
        // Set on top of the fixture's cleared variables and undone at the end of the block, so the
        // later requests do not use this proxy.
        ScopedEnv proxy{{{"http_proxy", fake().base_url()}}};
        Request r;
        r.url = "http://zemlo-proxy-test.invalid/path?q=1";
        Response res = as_response(perform(r));
        EXPECT_EQ(res.body, "via proxy");
    }
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://zemlo-proxy-test.invalid/path?q=1");

    std::uint16_t dead_port;
    {
        auto other = FakeHttpServer::start();
        ASSERT_TRUE(other.ok());
        dead_port = other.value()->port();
    }
    fake().reply("/direct", HttpReply::text(200, "direct"));
    const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(dead_port);
    {
        // The proxy is dead, so success proves that no_proxy sent the request straight to the
        // server.
        ScopedEnv proxy{{{"http_proxy", dead_proxy}, {"no_proxy", "127.0.0.1"}}};
        EXPECT_EQ(as_response(perform(get("/direct"))).body, "direct");
    }
    {
        // The same without the exception must fail, which shows that the dead proxy would have
        // been used above.
        ScopedEnv proxy{{{"http_proxy", dead_proxy}}};
        EXPECT_EQ(as_failure(perform(get("/direct"))).kind, FailureKind::Send);
    }
}

TEST_F(HttpTest, ParallelRequestsShareNothing) {
    fake().reply("/p", HttpReply::text(200, "same"));
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock. A slot that stays 0 marks a failed request.
    std::vector<int> statuses(8, 0);
    for (size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            Outcome o = perform(get("/p"));
            if (auto* res = std::get_if<Response>(&o)) statuses[i] = res->status;
        });
    }
    // All threads must be joined before the slots are read.
    for (auto& t : threads) t.join();
    EXPECT_THAT(statuses, ::testing::Each(200));
    EXPECT_EQ(fake().request_count(), statuses.size());
}

TEST(HttpStatusText, NamesRegisteredCodes) {
    // The last rows are codes without a registered name, including ones in the normal ranges such
    // as 306 and 419; they keep their number and get a placeholder.
    const std::vector<std::pair<int, std::string>> cases = {
        {100, "100 Continue"},
        {103, "103 Early Hints"},
        {200, "200 OK"},
        {203, "203 Non-Authoritative Information"},
        {226, "226 IM Used"},
        {304, "304 Not Modified"},
        {308, "308 Permanent Redirect"},
        {404, "404 Not Found"},
        {413, "413 Payload Too Large"},
        {418, "418 I'm a teapot"},
        {421, "421 Misdirected Request"},
        {425, "425 Too Early"},
        {429, "429 Too Many Requests"},
        {451, "451 Unavailable For Legal Reasons"},
        {500, "500 Internal Server Error"},
        {511, "511 Network Authentication Required"},
        {306, "306 <unknown status code>"},
        {419, "419 <unknown status code>"},
        {509, "509 <unknown status code>"},
        {599, "599 <unknown status code>"},
        {999, "999 <unknown status code>"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(status_text(code), text) << code;
    // Unlike status_text(), this gives an empty text for an unknown code, so the caller can tell
    // that there is no name.
    EXPECT_EQ(reason_phrase(599), "");
    EXPECT_EQ(reason_phrase(404), "Not Found");
}

TEST(HttpHeaderChecks, ValuesAndNames) {
    // Tab is the one control character let through; the others tried, and 0x7f, are refused. Bytes
    // from 0x80 up pass even when they are not valid UTF-8, as "\x80\xff" shows.
    const std::vector<std::pair<std::string, bool>> values = {
        {"", true},
        {"Bearer abc.def-ghi", true},
        {"a b\tc", true},
        {"\xe4\xb8\xad\xe6\x96\x87", true},
        {"\x80\xff", true},
        {"~!\"#$%&'()*+,/:;<=>?@[\\]^_`{|}", true},
        {"a\rb", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x7f", false},
        {"\x1f", false},
        {"\x0b", false},
    };
    for (const auto& [value, ok] : values) EXPECT_EQ(is_valid_header_value(value), ok) << value;

    // Names follow HTTP's token rule and are far stricter than values: no blanks, separators or
    // bytes beyond ASCII, and at least one character, where a value may be empty.
    const std::vector<std::pair<std::string, bool>> names = {
        {"Content-Type", true},
        {"x_y.z~!#$%&'*+^`|", true},
        {"0", true},
        {"", false},
        {"a b", false},
        {"a:b", false},
        {"a\r", false},
        {"\xe4\xb8\xad", false},
        {"(x)", false},
        {"a/b", false},
        {"a\"b", false},
        {"a@b", false},
    };
    for (const auto& [name, ok] : names) EXPECT_EQ(is_valid_header_name(name), ok) << name;
}

}  // namespace
}  // namespace zemlo::net
