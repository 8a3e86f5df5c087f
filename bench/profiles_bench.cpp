// The profile store reads and writes the whole file on every call: how that
// cost grows with the number of stored loadouts.
#include <benchmark/benchmark.h>

#include "profiles/profile_store.h"
#include "testing/temp_home.h"

namespace {

using morvane::Loadout;

std::vector<Loadout> sample(std::size_t count) {
  std::vector<Loadout> list;
  for (std::size_t i = 0; i < count; ++i) {
    Loadout l = morvane::builtin_loadouts()[i % 3];
    l.id = "profile-" + std::to_string(i);
    l.builtin = false;
    l.workdir = "/home/dev/projects/app-" + std::to_string(i);
    l.prompt = "Fix the failing \"tests\"\n\tthen report.";
    list.push_back(std::move(l));
  }
  return list;
}

void BM_ReadProfilesText(benchmark::State& state) {
  const std::string text =
      morvane::loadouts_to_pretty_json(sample(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(morvane::loadouts_from_json_text(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProfilesText)->Arg(10)->Arg(100)->Arg(1000);

void BM_WritePrettyText(benchmark::State& state) {
  const std::vector<Loadout> list = sample(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(morvane::loadouts_to_pretty_json(list));
}
BENCHMARK(BM_WritePrettyText)->Arg(10)->Arg(100)->Arg(1000);

// One save as the command runs it: read and parse the file, replace one
// loadout, write a temporary file, flush it to disk and rename it.
void BM_SaveProfile(benchmark::State& state) {
  morvane::testing::TempHome home;
  const std::vector<Loadout> list = sample(static_cast<std::size_t>(state.range(0)));
  std::filesystem::create_directories(home / ".morvane");
  if (!morvane::write_profiles(morvane::profiles_path(), list)) {
    state.SkipWithError("cannot write the profiles file");
    return;
  }
  for (auto _ : state) {
    if (!morvane::save_profile(list.back())) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveProfile)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ListProfiles(benchmark::State& state) {
  morvane::testing::TempHome home;
  std::filesystem::create_directories(home / ".morvane");
  if (!morvane::write_profiles(morvane::profiles_path(),
                               sample(static_cast<std::size_t>(state.range(0))))) {
    state.SkipWithError("cannot write the profiles file");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(morvane::loadouts_to_json(morvane::list_profiles()));
}
BENCHMARK(BM_ListProfiles)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
