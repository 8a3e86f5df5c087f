// Times scan_all_skills over generated skill trees beside `du -sb` of the
// same tree, and prints the ratio for each size. Every skill holds 20 files
// in 3 levels under a front-matter SKILL.md, like a real skill with
// references and scripts.
//
//   build/bench/scan_bench [--sizes=10,100,1000,10000] [benchmark flags]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_sizes.h"
#include "median_reporter.h"
#include "skills/skill_scan.h"

// Passed to posix_spawnp so that du runs with this process's current environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, std::size_t bytes, const std::string& head = "") {
  std::ofstream out(path, std::ios::binary);
  // The head is written before the filler and is not counted in `bytes`, so SKILL.md holds its
  // front matter plus 1500 filler bytes.
  out << head << std::string(bytes, 'x');
}

// <home>/.claude/skills/skill-<i>/: SKILL.md and 6 files, a/ with 6 files,
// a/b/ with 7 files.
void make_home(const fs::path& home, int skills) {
  const fs::path root = home / ".claude" / "skills";
  for (int i = 0; i < skills; ++i) {
    const fs::path skill = root / ("skill-" + std::to_string(i));
    fs::create_directories(skill / "a" / "b");
    write(skill / "SKILL.md", 1500,
          "---\nname: skill-" + std::to_string(i) +
              "\ndescription: Use when the user asks for the report of item " + std::to_string(i) +
              " in the weekly files.\nallowed-tools: [Read, Grep, Bash]\n---\n");
    // Each skill holds 7 files at the top (SKILL.md and ref-0..5), 6 in a/ and 7 in a/b/: 20 in
    // all, the figure the table multiplies by. The ref-f files hold 800 + 97f bytes, so ref-5 is
    // 1285.
    for (int f = 0; f < 6; ++f) write(skill / ("ref-" + std::to_string(f) + ".md"), 800 + 97 * f);
    for (int f = 0; f < 6; ++f)
      write(skill / "a" / ("s" + std::to_string(f) + ".py"), 400 + 31 * f);
    for (int f = 0; f < 7; ++f) write(skill / "a" / "b" / ("d" + std::to_string(f)), 2000 + f);
  }
}

void run_du(const fs::path& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // du's output goes to /dev/null so it does not mix with the report. Only its running time
  // matters, and its exit status is not read.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string d = dir.string();
  char* argv[] = {const_cast<char*>("du"), const_cast<char*>("-sb"), const_cast<char*>(d.c_str()),
                  nullptr};
  pid_t pid = 0;
  // If du cannot be started, the run aborts rather than timing nothing.
  if (posix_spawnp(&pid, "du", &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> sizes = morvane::bench::parse_sizes(argc, argv, {10, 100, 1000, 10000});
  benchmark::Initialize(&argc, argv);

  char pattern[] = "/tmp/morvane-bench-XXXXXX";
  // mkdtemp fills in the XXXXXX of `pattern` in place, so `pattern` then names the created
  // directory.
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path base = pattern;
  // The working directory holds no project marker, so only the personal root is read.
  fs::current_path(base);
  ::unsetenv("USERPROFILE");

  // Every tree is built before RunSpecifiedBenchmarks, so building the files is never part of the
  // timed work.
  for (const int n : sizes) {
    const fs::path home = base / ("home-" + std::to_string(n));
    make_home(home, n);
    const fs::path root = home / ".claude" / "skills";
    const std::string suffix = "/" + std::to_string(n);
    benchmark::RegisterBenchmark(("scan" + suffix).c_str(),
                                 [home, n](benchmark::State& state) {
                                   ::setenv("HOME", home.c_str(), 1);
                                   // HOME is set when each scan benchmark starts, because every
                                   // size shares this process and each must point scan_all_skills
                                   // at its own tree.
                                   for (auto _ : state) {
                                     const auto skills = morvane::scan_all_skills();
                                     // One skill is expected per skill-<i> directory. A different
                                     // count marks the run with an error instead of reporting the
                                     // time for a tree it did not fully read.
                                     if (skills.size() != static_cast<std::size_t>(n))
                                       state.SkipWithError("wrong count");
                                     benchmark::DoNotOptimize(skills.data());
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark(("du" + suffix).c_str(),
                                 [root](benchmark::State& state) {
                                   for (auto _ : state) run_du(root);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
  }

  morvane::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n| skills | files | scan_all_skills (ms) | du -sb (ms) | ratio |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (const int n : sizes) {
    const std::string suffix = "/" + std::to_string(n);
    // The medians are keyed by names such as "scan/100". operator[] gives 0 for a benchmark that
    // never ran, for example one left out by a filter, and the next line skips that row.
    const double scan = reporter.medians["scan" + suffix];
    const double du = reporter.medians["du" + suffix];
    if (scan == 0 || du == 0) continue;
    // For 1000 skills the files column prints 20000. A ratio above 1 means the scan took longer
    // than du on the same tree.
    std::printf("| %d | %d | %.2f | %.2f | %.2f |\n", n, n * 20, scan, du, scan / du);
  }
  std::fflush(stdout);
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing at exit.
  fs::remove_all(base, ec);
  return 0;
}
