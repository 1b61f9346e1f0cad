// Read-aloud: preload_url of an uncached 1 MB file from a loopback server over TLS, through the
// dispatcher, beside a bare libcurl GET over the same TLS that writes the same file.

#include <curl/curl.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "function_server.h"
#include "lib.h"
#include "shell/headless/harness.h"
#include "shell/linux/host.h"
#include "support/loopback_http_server.h"

namespace {

using namespace zemlo;

constexpr int kCalls = 200;

// libcurl calls this for each piece of the body. It must return the number of bytes it was given,
// since any other count makes libcurl abort the transfer.
std::size_t to_string(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One GET on a fresh handle with the CA file, the whole body in memory, then written to `path`.
bool bare_download(const std::string& url, const std::string& ca, const std::string& path) {
    CURL* h = curl_easy_init();
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, to_string);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    const bool fetched = curl_easy_perform(h) == CURLE_OK;
    curl_easy_cleanup(h);
    // An empty body counts as a failure, so a run that fetched nothing can't pass for a fast one.
    if (!fetched || body.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes buffered data, so its result can reveal a write error that fwrite did not.
    return std::fclose(f) == 0 && written;
}

void BM_TtsPreloadUrlVsBareCurlGet(benchmark::State& state) {
    // The server's handler holds this string by reference. Declared before the server, it is
    // destroyed after it. Its size is 2^20 = 1,048,576 bytes.
    const std::string audio(std::size_t{1} << 20, 'm');
    auto server = test::LoopbackHttpServer::start(
        0, [&audio](const test::HttpRequest&) { return test::HttpReply::text(200, audio); });
    if (!server.ok()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    std::string folder =
        (std::filesystem::temp_directory_path() / "zemlo-tts-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own
    // writable buffer, and creates the folder.
    folder = ::mkdtemp(folder.data());
    // The cache lies in the same temporary folder as the bare download, so both sides write to the
    // same place. The variables are set before the app is created.
    const std::string cache = folder + "/cache";
    ::setenv("ZEMLO_TTS_CACHE_DIR", cache.c_str(), 1);
    ::setenv("SSL_CERT_FILE", server.value()->ca_file().c_str(), 1);
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(proxy);
    // Done once here, because otherwise the first curl_easy_init in bare_download would do this
    // setup as part of its call.
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const std::string url = server.value()->tls_base_url() + "/audio/bench.mp3";
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    int serial = 0;
    std::string last_key;
    bench::interleaved_medians(
        state, "preload_url of an uncached 1 MB file over TLS vs bare libcurl GET writing it", 1.2,
        [&] {
            // A new key for each call keeps the file uncached: the first call uses "bench0" and
            // removes cache_bench0.mp3, the next uses "bench1". Both lambdas delete their file
            // themselves, so that cost falls on either side.
            last_key = fmt::format("bench{}", serial++);
            nlohmann::json args{{"url", url}, {"textHash", last_key}};
            auto out =
                shell::headless::invoke_and_wait(app, host, "preload_url", InvokePayload(args));
            if (!out.ok) state.SkipWithError(out.payload.c_str());
            std::filesystem::remove(cache + "/cache_" + last_key + ".mp3");
        },
        [&] {
            const std::string path = folder + "/bare.mp3";
            if (!bare_download(url, server.value()->ca_file(), path))
                state.SkipWithError("curl failed");
            std::filesystem::remove(path);
        });
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the benchmark.
    std::filesystem::remove_all(folder, ec);
}
// UseManualTime makes the library take its times from SetIterationTime rather than from its own
// clock around the loop.
BENCHMARK(BM_TtsPreloadUrlVsBareCurlGet)->Iterations(kCalls)->UseManualTime();

}  // namespace
