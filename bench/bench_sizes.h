// The --sizes=A,B,C option of the benchmarks.
#pragma once

#include <string>
#include <vector>

namespace morvane::bench {

// The sizes given by --sizes=A,B,C, or `defaults` without it. The option is
// taken out of argv, so Google Benchmark never sees it.
inline std::vector<int> parse_sizes(int& argc, char** argv, std::vector<int> defaults) {
  std::vector<int> sizes = std::move(defaults);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.starts_with("--sizes=")) continue;
    sizes.clear();
    std::size_t pos = 8;
    while (pos < arg.size()) {
      const std::size_t comma = arg.find(',', pos);
      sizes.push_back(std::stoi(arg.substr(pos, comma - pos)));
      pos = comma == std::string::npos ? arg.size() : comma + 1;
    }
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  return sizes;
}

}  // namespace morvane::bench
