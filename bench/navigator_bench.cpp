// list_website_categories over a table of 1,000 approved rows (five full pages and the empty one
// that ends the paging: six GETs) through the dispatcher, beside bare libcurl GETs of the same six
// URLs with the same headers, each body parsed as JSON. Both interleaved in one loop; the counters
// give each median and their ratio.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "lib.h"
#include "shell/headless/harness.h"
#include "tiny_server.h"

namespace {

using namespace zemlo;

// Serves a made-up category table from memory, page by page, and times the command that reads all
// of it against the same reads done by hand. pages renders the replies once, the server picks one
// by the offset in the request, and bare_get fetches and parses a single page. The environment has
// to name the server and the key before the app is created, so that the command's requests land
// here.
constexpr int kRows = 1000;
// The query below spells out limit=200, so a change here has to be made there too.
constexpr int kPage = 200;
constexpr int kCalls = 200;
// 203 characters long; both the environment and the bare requests use it, so the Authorization
// header is as long on either side.
const std::string kKey = "eyJ" + std::string(200, 'k');
// Ends in "offset=" so that the number can simply be appended; %2C is an encoded comma.
constexpr const char* kQuery =
    "?select=id%2Cparent_id%2Clevel%2Cname%2Cslug%2Ctype%2Cicon%2Csort_order"
    "&audit_status=eq.approved&order=level.asc%2Csort_order.asc%2Cid.asc&limit=200&offset=";

// The page of the table at each offset, as the database would render it.
std::map<int, std::string> pages() {
    std::map<int, std::string> out;
    // The bound is inclusive on purpose: offsets run 0, 200, 400, 600, 800, 1000, and at 1000 the
    // inner loop adds nothing, which leaves the empty array that ends the paging.
    for (int offset = 0; offset <= kRows; offset += kPage) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (int i = offset; i < std::min(offset + kPage, kRows); ++i) {
            // The first 20 rows are top-level with a null parent, the others hang under one of
            // them: row 73 gets parent cat-0013, level 2 and sort_order 23.
            rows.push_back(
                {{"id", fmt::format("cat-{:04}", i)},
                 {"parent_id",
                  i < 20 ? nullptr : nlohmann::ordered_json(fmt::format("cat-{:04}", i % 20))},
                 {"level", i < 20 ? 1 : 2},
                 {"name", fmt::format("分类 {}", i)},
                 {"slug", fmt::format("category-{}", i)},
                 {"type", "professional"},
                 {"icon", ""},
                 {"sort_order", i % 50}});
        }
        out[offset] = rows.dump();
    }
    return out;
}

// libcurl may call this several times for one body, so it appends; returning any count other than
// the bytes given would abort the transfer.
size_t keep_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One GET with the client's headers, the body parsed; false when it failed.
bool bare_get(const std::string& url) {
    CURL* h = curl_easy_init();
    // The list copies the string, so the temporary may go at once, but the list itself has to live
    // until the transfer is over.
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + kKey).c_str());
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, "Accept-Profile: public");
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    const bool ok = curl_easy_perform(h) == CURLE_OK;
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    // With exceptions turned off, bad JSON gives a discarded value, which is not an array and so
    // counts as a failure; the empty last page is still an array and passes.
    const auto parsed = nlohmann::json::parse(body, nullptr, false);
    benchmark::DoNotOptimize(parsed);
    return ok && parsed.is_array();
}

// Takes a copy, because nth_element reorders it, and needs at least one sample. For 200 it returns
// the one at index 100.
double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_CategoriesVsBareCurlInterleaved(benchmark::State& state) {
    bench::no_proxies();
    const auto table = pages();
    bench::TinyServer server([&table](const std::string& target) {
        // Skips the 7 characters of "offset=" and reads the number after it, so "offset=400" picks
        // the third page. A target with no offset or an unknown one gets an empty array.
        const auto at = target.rfind("offset=");
        const auto page =
            at == std::string::npos ? table.end() : table.find(std::atoi(target.c_str() + at + 7));
        return page == table.end() ? std::string("[]") : page->second;
    });
    const std::string base = server.base_url() + "/v1/rdb/rest";
    ::setenv("CLOUDBASE_REST_BASE_URL", base.c_str(), 1);
    ::setenv("CLOUDBASE_APIKEY", kKey.c_str(), 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    const std::string url = base + "/website_categories" + kQuery;

    std::vector<double> through, bare;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto out = shell::headless::invoke_and_wait(app, host, "list_website_categories",
                                                    InvokePayload(nlohmann::json::object()));
        // A thousand rows can't fit in under 1,000 bytes, so this also catches a call that
        // succeeds with an empty or cut-off list.
        if (!out.ok || out.payload.size() < 1000) state.SkipWithError(out.payload.c_str());
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        through.push_back(took.count() * 1e6);

        start = std::chrono::steady_clock::now();
        for (int offset = 0; offset <= kRows; offset += kPage) {
            if (!bare_get(url + std::to_string(offset))) state.SkipWithError("bare GET failed");
        }
        took = std::chrono::steady_clock::now() - start;
        bare.push_back(took.count() * 1e6);
        // Only the bare half is reported as the iteration's time; the command's is in the
        // counters.
        state.SetIterationTime(took.count());
    }
    state.counters["categories_median_us"] = median(through);
    state.counters["bare_median_us"] = median(bare);
    state.counters["ratio"] = median(through) / median(bare);
}
BENCHMARK(BM_CategoriesVsBareCurlInterleaved)->Iterations(kCalls)->UseManualTime();

}  // namespace
