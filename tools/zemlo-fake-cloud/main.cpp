// A loopback stand-in for the cloud services, for end-to-end runs. Scripts and inspection go
// through /__control/ on the same port: script (POST), reset (POST), requests (GET), health (GET),
// secrets (GET: every credential seen in a request or reply so far, kept across resets).
// With --releases DIR it is also the release server of the self-updater (releases.h).

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "auth_service.h"
#include "fake_cloud.h"
#include "functions_ai.h"
#include "releases.h"
#include "support/loopback_http_server.h"

namespace {

constexpr const char* kUsage =
    "usage: zemlo-fake-cloud [--port N] [--releases DIR]  (port 0 picks a free port)\n";

bool parse_port(std::string_view text, std::uint16_t& port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 0;
    std::string releases;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        if (arg == "--releases" && i + 1 < argc) {
            releases = argv[++i];
            continue;
        }
        if (arg.starts_with("--releases=")) {
            releases = std::string(arg.substr(11));
            continue;
        }
        if (arg == "--port" && i + 1 < argc) {
            value = argv[++i];
        } else if (arg.starts_with("--port=")) {
            value = arg.substr(7);
        } else {
            std::fputs(kUsage, arg == "--help" || arg == "-h" ? stdout : stderr);
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
        if (!parse_port(value, port)) {
            std::fprintf(stderr, "[fake-cloud] invalid port: %.*s\n%s",
                         static_cast<int>(value.size()), value.data(), kUsage);
            return 2;
        }
    }

    // Blocked before any thread starts, so only sigwait below ever takes them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    zemlo::fake_cloud::FakeCloud cloud;
    zemlo::fake_cloud::add_auth_service(cloud);
    zemlo::fake_cloud::add_ai_functions(cloud);
    if (!releases.empty()) {
        if (auto routed = zemlo::fake_cloud::add_release_routes(cloud, releases); !routed.ok()) {
            std::fprintf(stderr, "[fake-cloud] --releases: %s\n", routed.error().c_str());
            return 2;
        }
    }
    auto server = zemlo::test::LoopbackHttpServer::start(
        port, [&cloud](const zemlo::test::HttpRequest& r) { return cloud.handle(r); });
    if (!server.ok()) {
        std::fprintf(stderr, "[fake-cloud] cannot listen: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.value()->port()));
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.value()->stop();
    return 0;
}
