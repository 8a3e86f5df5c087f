// The cost of serving the embedded front end: a lookup is one hash and one
// key comparison whatever the number of assets; a request pays one
// decompression of its file.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app_context.h"
#include "app/asset_serving.h"

namespace {

using morvane::app::embedded_assets;

void BM_LookupHit(benchmark::State& state) {
  auto assets = embedded_assets();
  for (auto _ : state) benchmark::DoNotOptimize(assets.find("/index.html"));
}
BENCHMARK(BM_LookupHit);

void BM_LookupMiss(benchmark::State& state) {
  auto assets = embedded_assets();
  for (auto _ : state) benchmark::DoNotOptimize(assets.find("/skills/some-route.html"));
}
BENCHMARK(BM_LookupMiss);

void BM_LookupEveryKey(benchmark::State& state) {
  auto assets = embedded_assets();
  for (auto _ : state) {
    for (const auto& entry : assets.entries()) benchmark::DoNotOptimize(assets.find(entry.key));
  }
  state.SetItemsProcessed(state.iterations() * assets.entries().size());
}
BENCHMARK(BM_LookupEveryKey);

// Every file, as the web view asks for them when the page starts.
void BM_ServeEveryFile(benchmark::State& state) {
  auto context = morvane::app::build_context(embedded_assets());
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& entry : context->assets.entries()) {
      auto response =
          morvane::app::serve_asset(context->assets, entry.key, context->security_policy);
      bytes += response.body.size();
      benchmark::DoNotOptimize(response);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ServeEveryFile)->Unit(benchmark::kMillisecond);

void BM_ServePage(benchmark::State& state) {
  auto context = morvane::app::build_context(embedded_assets());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        morvane::app::serve_asset(context->assets, "/", context->security_policy));
  }
}
BENCHMARK(BM_ServePage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
