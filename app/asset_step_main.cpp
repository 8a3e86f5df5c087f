// morvane-asset-step: the build step that embeds the front end.
//   morvane-asset-step assets FOLDER FUNCTION TABLES_CPP INDEX_GPERF
//     writes the tables of every file below FOLDER (defining
//     morvane::app::FUNCTION()) and the gperf input of their index; the
//     tables include the index as FUNCTION_index.inc, which gperf makes.
//   morvane-asset-step rgba PNG WIDTH HEIGHT SYMBOL OUT_CPP
//     decodes PNG into RGBA bytes as the constant array morvane::app::SYMBOL.
// Exit 0 on success; 1 with one line on the error stream otherwise.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/asset_step.h"

namespace {

using namespace morvane::app::asset_step;

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "morvane-asset-step: write %s failed\n", path.c_str());
  return static_cast<bool>(out);
}

int embed_assets(const std::string& folder, const std::string& function, const std::string& tables,
                 const std::string& index) {
  auto set = collect_assets(folder);
  if (!set) {
    std::fprintf(stderr, "morvane-asset-step: %s\n", set.error().c_str());
    return 1;
  }
  // Every stream is decoded once here, so a broken table never reaches the
  // program.
  for (const auto& file : set->files) {
    if (!decompress(file.compressed)) {
      std::fprintf(stderr, "morvane-asset-step: %s does not round-trip\n", file.key.c_str());
      return 1;
    }
  }
  std::string index_class = function + "_index";
  return write_text(index, gperf_input(*set, index_class)) &&
                 write_text(tables,
                            tables_source(*set, function, index_class, function + "_index.inc"))
             ? 0
             : 1;
}

int embed_rgba(const std::string& png, int width, int height, const std::string& symbol,
               const std::string& out) {
  auto rgba = decode_png_rgba(png, width, height);
  if (!rgba) {
    std::fprintf(stderr, "morvane-asset-step: %s\n", rgba.error().c_str());
    return 1;
  }
  return write_text(out, byte_array_source(symbol, *rgba)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "assets" && argc == 6) return embed_assets(argv[2], argv[3], argv[4], argv[5]);
  if (mode == "rgba" && argc == 7) {
    return embed_rgba(argv[2], std::stoi(argv[3]), std::stoi(argv[4]), argv[5], argv[6]);
  }
  std::fprintf(stderr,
               "usage: morvane-asset-step assets FOLDER FUNCTION TABLES_CPP INDEX_GPERF\n"
               "       morvane-asset-step rgba PNG WIDTH HEIGHT SYMBOL OUT_CPP\n");
  return 2;
}
