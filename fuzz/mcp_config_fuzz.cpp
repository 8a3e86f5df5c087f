// Any bytes as ~/.claude.json and a project's .mcp.json (split at the first
// NUL byte; "@WD@" in the first stands for the project's folder, so inputs
// reach its "projects" member), resolved as a launch resolves its servers
// and written as the run's mcp.json. No crash, no hang, every reference
// resolved or reported missing, and the written file reads back as the
// servers it was made from.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_parse.h"
#include "mcp/mcp_config.h"

namespace {

std::filesystem::path g_home;
std::filesystem::path g_workdir;

void write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string with_workdir(std::string_view text) {
  std::string out;
  const std::string wd = g_workdir.string();
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, 4) == "@WD@") {
      out += wd;
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/morvane-mcp-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  g_home = pattern;
  g_workdir = g_home / "proj";
  std::filesystem::create_directories(g_workdir);
  ::setenv("HOME", g_home.c_str(), 1);
  ::unsetenv("USERPROFILE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  write(g_home / ".claude.json", with_workdir(bytes.substr(0, split)));
  write(g_workdir / ".mcp.json",
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1));

  std::vector<morvane::McpRef> refs;
  for (const char* scope : {"user", "local", "project", "plugin"}) {
    for (const char* name : {"a", "b", ""}) refs.push_back({.name = name, .scope = scope});
  }
  const morvane::McpResolution resolution = morvane::resolve_mcp_refs(g_workdir, refs);
  for (const morvane::McpRef& ref : refs) {
    const bool missing = std::find(resolution.missing.begin(), resolution.missing.end(),
                                   ref.name) != resolution.missing.end();
    if (!missing && !resolution.servers.contains(ref.name)) std::abort();
  }
  const auto text = morvane::mcp_config_text(resolution);
  if (!text) return 0;
  const auto back = morvane::parse_json(*text);
  if (!back || *back != nlohmann::json{{"mcpServers", resolution.servers}}) std::abort();
  return 0;
}
