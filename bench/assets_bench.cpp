// Serving the page's largest embedded file once it has been asked for (a lookup of the kept
// copy), and its first request (lookup and decompression), against a plain copy of the same
// bytes.

#include <cstring>

#include <benchmark/benchmark.h>

#include "page/assets.h"
#include "page/page_protocol.h"

namespace {

using namespace zemlo;

// Finds the asset with the greatest unpacked size and times how fast its bytes can be had. The
// benchmarks run this search before their loops, so unpacking the whole table to compare sizes
// never counts in a result.
std::string largest_key() {
    const auto& table = embedded_assets();
    std::string best;
    size_t best_size = 0;
    for (size_t i = 0; i < table.count; ++i) {
        auto plain = lookup_asset(table, table.entries[i].key);
        // Entries that give nothing are passed over, and on equal sizes the earlier one stays;
        // with no non-empty entry the key returned is empty.
        if (plain && plain->size() > best_size) {
            best_size = plain->size();
            best = std::string(table.entries[i].key);
        }
    }
    return best;
}

void BM_ServeLargestAsset(benchmark::State& state) {
    const std::string key = largest_key();
    PageFiles files(embedded_assets());
    (void)files.serve(key);
    // The first request was made above, outside the timing, so the loop sees only repeat ones.
    for (auto _ : state) {
        auto r = files.serve(key);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(key);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(lookup_asset(key)->size()));
}
BENCHMARK(BM_ServeLargestAsset);

void BM_ServeLargestAssetFirstRequest(benchmark::State& state) {
    const std::string key = largest_key();
    for (auto _ : state) {
        // No PageFiles object here, so nothing it would hold carries over between iterations.
        auto r = serve_page_path(embedded_assets(), key);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(key);
}
BENCHMARK(BM_ServeLargestAssetFirstRequest);

void BM_Baseline_MemcpyLargestAsset(benchmark::State& state) {
    const std::string plain = *lookup_asset(largest_key());
    std::string out;
    for (auto _ : state) {
        out.resize(plain.size());
        std::memcpy(out.data(), plain.data(), plain.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        // Asks for the buffer to be given back, so that the next resize has to allocate again.
        out.clear();
        out.shrink_to_fit();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_Baseline_MemcpyLargestAsset);

}  // namespace
