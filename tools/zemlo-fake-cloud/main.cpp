// A loopback stand-in for the cloud services, for end-to-end runs. Scripts and inspection go
// through /__control/ on the same port: script (POST), reset (POST), requests (GET), health (GET),
// secrets (GET: every credential seen in a request or reply so far, kept across resets).
// With --releases DIR it is also the release server of the self-updater (releases.h). The port
// speaks TLS as well; the authority's certificate goes to --ca-file (else a temporary file) and
// its path is printed before the "listening" line. The recognition service at "/" (asr_service.h)
// takes its secret pair from TENCENT_SECRET_ID and TENCENT_SECRET_KEY and its sentence from
// --asr-sentence; the synthesis service (tts_service.h) its bearer key from DASHSCOPE_API_KEY: the
// variables the program reads, and never the command line, which every user of the machine can
// see. --demo adds sample content for a person trying the program (demo_content.h).

#include <csignal>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "asr_service.h"
#include "auth_service.h"
#include "demo_content.h"
#include "fake_cloud.h"
#include "functions_ai.h"
#include "functions_navigator.h"
#include "functions_planner.h"
#include "releases.h"
#include "rest_tables.h"
#include "support/loopback_http_server.h"
#include "tts_service.h"

namespace {

constexpr const char* kUsage =
    "usage: zemlo-fake-cloud [--port N] [--releases DIR] [--ca-file PATH]\n"
    "                        [--asr-sentence TEXT] [--demo]\n"
    "  (port 0 picks a free port; the speech services take their secrets from TENCENT_SECRET_ID,\n"
    "  TENCENT_SECRET_KEY and DASHSCOPE_API_KEY)\n";

// "--name VALUE" or "--name=VALUE"; advances `i` past a separate value.
bool text_flag(std::string_view name, int argc, char** argv, int& i, std::string& value) {
    const std::string_view arg = argv[i];
    if (arg == name && i + 1 < argc) {
        value = argv[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    return false;
}

// The variable's value, unless it is unset or empty.
std::optional<std::string> secret_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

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
    std::string ca_file;
    zemlo::fake_cloud::AsrServiceOptions asr;
    asr.secret_id = secret_from_env("TENCENT_SECRET_ID");
    asr.secret_key = secret_from_env("TENCENT_SECRET_KEY");
    bool demo = false;
    zemlo::fake_cloud::TtsServiceOptions tts;
    tts.api_key = secret_from_env("DASHSCOPE_API_KEY");
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        if (text_flag("--releases", argc, argv, i, releases) ||
            text_flag("--ca-file", argc, argv, i, ca_file) ||
            text_flag("--asr-sentence", argc, argv, i, asr.sentence))
            continue;
        if (arg == "--demo") {
            demo = true;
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
    auto auth = zemlo::fake_cloud::add_auth_service(cloud);
    zemlo::fake_cloud::add_ai_functions(cloud);
    zemlo::fake_cloud::add_asr_service(cloud, std::move(asr));
    zemlo::fake_cloud::add_tts_service(cloud, std::move(tts));
    zemlo::fake_cloud::add_planner_functions(cloud);
    zemlo::fake_cloud::add_navigator_functions(cloud, zemlo::fake_cloud::add_rest_tables(cloud),
                                               auth);
    if (demo) zemlo::fake_cloud::add_demo_content(cloud, auth);
    if (!releases.empty()) {
        if (auto routed = zemlo::fake_cloud::add_release_routes(cloud, releases); !routed.ok()) {
            std::fprintf(stderr, "[fake-cloud] --releases: %s\n", routed.error().c_str());
            return 2;
        }
    }
    auto server = zemlo::test::LoopbackHttpServer::start(
        port, [&cloud](const zemlo::test::HttpRequest& r) { return cloud.handle(r); }, ca_file);
    if (!server.ok()) {
        std::fprintf(stderr, "[fake-cloud] cannot listen: %s\n", server.error().c_str());
        return 1;
    }
    std::printf("tls ca %s\n", server.value()->ca_file().c_str());
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.value()->port()));
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.value()->stop();
    return 0;
}
