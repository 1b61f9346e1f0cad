// Dispatcher throughput: one page call through the gate and `invoke_handler` on the headless shell,
// answered from a runtime worker; the baseline is a bare call of the same command body.

#include <benchmark/benchmark.h>

#include "commands/placeholders.h"
#include "lib.h"
#include "shell/headless/harness.h"

namespace {

using namespace zemlo;

void BM_DispatchSettingsPing(benchmark::State& state) {
    auto app = shell::headless::HeadlessApp::create();
    shell::ShellHost host(program_spec({"zemlo"}));
    host.compose(app);
    for (auto _ : state) {
        auto out = shell::headless::invoke_and_wait(app, host, "settings_ping",
                                                    InvokePayload(nlohmann::json::object()));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchSettingsPing)->UseRealTime();

void BM_Baseline_BareCommandCall(benchmark::State& state) {
    shell::InvokeCall call;
    call.command = "settings_ping";
    call.payload = nlohmann::json::object();
    for (auto _ : state) {
        auto r = commands::settings_ping(call);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_BareCommandCall);

// The name lookup alone (a miss allocates nothing and answers at once).
void BM_DispatchNotFound(benchmark::State& state) {
    shell::InvokeCall call;
    call.command = "get_news_detaiX";
    call.payload = nlohmann::json::object();
    for (auto _ : state) benchmark::DoNotOptimize(invoke_handler(call));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchNotFound);

}  // namespace
