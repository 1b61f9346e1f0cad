// TLS between the HTTP client and the loopback test server: the server's throwaway authority is
// trusted only through SSL_CERT_FILE, and plain HTTP keeps working on the same port.

#include <string>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/http.h"
#include "support/fake_http_server.h"
#include "support/scoped_env.h"

namespace zemlo {
namespace {

using test::FakeHttpServer;
using test::HttpReply;
using test::ScopedEnv;

// Fills in only the URL, so the other request fields keep their defaults. The tests tell success
// from failure by whether the returned variant holds a Response or a Failure.
net::Outcome get(const std::string& url) {
    net::Request request;
    request.url = url;
    return net::perform(request);
}

class HttpTlsTest : public ::testing::Test {
protected:
    std::unique_ptr<FakeHttpServer> server = FakeHttpServer::start().take();
    // These names are given no value so that a proxy or certificate file set in the surrounding
    // shell cannot reroute the requests or make the first, untrusted one succeed.
    ScopedEnv env{{"http_proxy", std::nullopt},  {"https_proxy", std::nullopt},
                  {"HTTPS_PROXY", std::nullopt}, {"all_proxy", std::nullopt},
                  {"ALL_PROXY", std::nullopt},   {"SSL_CERT_FILE", std::nullopt}};

    HttpTlsTest() { server->reply("/hello", HttpReply::text(200, "hi")); }

    std::string https(const std::string& host) const {
        return "https://" + host + ":" + std::to_string(server->port()) + "/hello";
    }
};

TEST_F(HttpTlsTest, TheServersAuthorityIsTrustedThroughSslCertFile) {
    auto untrusted = get(https("127.0.0.1"));
    ASSERT_TRUE(std::holds_alternative<net::Failure>(untrusted));
    EXPECT_EQ(std::get<net::Failure>(untrusted).kind, net::FailureKind::Send);
    // The handshake fails before any HTTP is sent, so the server must have counted nothing.
    EXPECT_EQ(server->request_count(), 0u);

    env.set("SSL_CERT_FILE", server->ca_file());
    // The address, the plain name and names under it (asked for by SNI) each get a certificate.
    for (const std::string host : {"127.0.0.1", "localhost", "asr.localhost", "a.b.localhost"}) {
        auto trusted = get(https(host));
        // The streamed std::get is evaluated only when the assertion fails, that is, when the
        // variant does not hold a Response.
        ASSERT_TRUE(std::holds_alternative<net::Response>(trusted))
            << host << ": " << std::get<net::Failure>(trusted).message;
        EXPECT_EQ(std::get<net::Response>(trusted).body, "hi");
    }
    auto plain = get(server->url("/hello"));
    ASSERT_TRUE(std::holds_alternative<net::Response>(plain));
    EXPECT_EQ(std::get<net::Response>(plain).body, "hi");
    // Four trusted hosts plus one plain request make 5; the refused handshake adds none.
    EXPECT_EQ(server->request_count(), 5u);
}

TEST_F(HttpTlsTest, RepliesKeepTheirFaultsOverTls) {
    env.set("SSL_CERT_FILE", server->ca_file());
    server->reply("/drop", HttpReply::drop());
    // The reply has a ten-character body and a cut at 4, so a response is already under way when
    // it breaks off. That must show as ReadBody, while a connection dropped without a reply shows
    // as Send.
    server->reply("/cut", HttpReply::truncated(200, "0123456789", 4));
    auto dropped = get("https://127.0.0.1:" + std::to_string(server->port()) + "/drop");
    ASSERT_TRUE(std::holds_alternative<net::Failure>(dropped));
    EXPECT_EQ(std::get<net::Failure>(dropped).kind, net::FailureKind::Send);
    auto cut = get("https://127.0.0.1:" + std::to_string(server->port()) + "/cut");
    ASSERT_TRUE(std::holds_alternative<net::Failure>(cut));
    EXPECT_EQ(std::get<net::Failure>(cut).kind, net::FailureKind::ReadBody);
}

}  // namespace
}  // namespace zemlo
