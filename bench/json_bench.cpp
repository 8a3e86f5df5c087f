// Every JSON the program reads from outside goes through one bounded parse.
// This times it on the three large inputs a user can have, each at several
// sizes, beside the JSON library's own parse of the same bytes: the ratio
// must stay flat as the input grows (a parse that bounds its nesting must
// not cost more per member in a bigger file).
//
//   .mcp.json      N servers under "mcpServers", read by read_config_file
//   ~/.claude.json N folders under "projects" (claude adds one per folder it
//                  runs in), read by read_config_file
//   page message   a save with a loadout of N skills, read by parse_json as
//                  the router does (past 4 MiB the router refuses a message
//                  before any parse; the bench times the parse alone)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/json_parse.h"
#include "bench_sizes.h"
#include "mcp/config_file.h"
#include "median_reporter.h"

namespace {

namespace fs = std::filesystem;

std::string mcp_json(int servers) {
  std::string text = "{\n  \"mcpServers\": {";
  for (int i = 0; i < servers; ++i) {
    const std::string n = std::to_string(i);
    text += (i ? ",\n    \"" : "\n    \"") + ("server-" + n) +
            "\": {\"command\": \"npx\", \"args\": [\"-y\", \"@acme/server-" + n +
            "\"], \"env\": {\"TOKEN\": \"t-" + n + "\"}}";
  }
  return text + "\n  }\n}";
}

std::string claude_json(int projects) {
  std::string text = "{\n  \"numStartups\": 12,\n  \"projects\": {";
  for (int i = 0; i < projects; ++i) {
    text += (i ? ",\n    \"" : "\n    \"") + ("/home/dev/work/project-" + std::to_string(i)) +
            "\": {\"allowedTools\": [], \"mcpServers\": {}, \"hasTrustDialogAccepted\": true, "
            "\"lastCost\": 0.25}";
  }
  return text + "\n  },\n  \"mcpServers\": {\"files\": {\"command\": \"npx\"}}\n}";
}

std::string page_message(int skills) {
  std::string text = R"({"cmd":"save_profile","args":{"profile":)"
                     R"({"id":"big","name":"Big","agent":"claude","skills":[)";
  for (int i = 0; i < skills; ++i) {
    const std::string n = std::to_string(i);
    text += (i ? "," : "") + (R"({"name":"skill-)" + n + R"(","scope":"personal","plugin":null,)" +
                              R"("path":"/home/dev/.claude/skills/skill-)" + n + R"("})");
  }
  return text + "]}}}";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Input {
  std::string name;
  std::function<std::string(int)> make;
  bool from_file;  // read through read_config_file, as the listing does
};

template <class Work>
void register_timed(const std::string& name, Work work) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [work](benchmark::State& state) {
                                 for (auto _ : state) {
                                   if (!work()) state.SkipWithError("the input did not parse");
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> sizes = morvane::bench::parse_sizes(argc, argv, {10000, 40000, 160000});
  benchmark::Initialize(&argc, argv);

  char pattern[] = "/tmp/morvane-json-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path base = pattern;

  const std::vector<Input> inputs = {
      {".mcp.json", mcp_json, true},
      {"~/.claude.json", claude_json, true},
      {"page message", page_message, false},
  };
  std::map<std::string, double> megabytes;
  for (const Input& input : inputs) {
    for (const int n : sizes) {
      const std::string key = input.name + "/" + std::to_string(n);
      std::string text = input.make(n);
      megabytes[key] = static_cast<double>(text.size()) / 1e6;
      if (input.from_file) {
        const fs::path path = base / (std::to_string(n) + "-" + std::to_string(megabytes.size()));
        std::ofstream(path, std::ios::binary) << text;
        register_timed("morvane/" + key,
                       [path] { return morvane::read_config_file(path).has_value(); });
        register_timed("library/" + key, [path] {
          return !nlohmann::json::parse(read_file(path), nullptr, false).is_discarded();
        });
      } else {
        auto shared = std::make_shared<const std::string>(std::move(text));
        register_timed("morvane/" + key,
                       [shared] { return morvane::parse_json(*shared).has_value(); });
        register_timed("library/" + key, [shared] {
          return !nlohmann::json::parse(*shared, nullptr, false).is_discarded();
        });
      }
    }
  }

  morvane::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n| input | members | MB | Morvane (ms) | library, no callback (ms) | ratio |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const Input& input : inputs) {
    for (const int n : sizes) {
      const std::string key = input.name + "/" + std::to_string(n);
      const double ours = reporter.medians["morvane/" + key];
      const double library = reporter.medians["library/" + key];
      if (ours == 0 || library == 0) continue;
      std::printf("| %s | %d | %.1f | %.1f | %.1f | %.2f |\n", input.name.c_str(), n,
                  megabytes[key], ours, library, ours / library);
    }
  }
  std::fflush(stdout);
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
