/*
 * Writes a fake claude shell script into a temporary directory and puts that directory first on
 * PATH, or for NoClaude, alone on PATH.
 */
#include "mcp/fake_claude.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvane::testing {
namespace {

std::string path_with_first(const std::filesystem::path& dir) {
  const char* old = std::getenv("PATH");
  // Without PATH set, /usr/bin:/bin follows, so the script's shell commands still resolve.
  return dir.string() + ":" + (old ? old : "/usr/bin:/bin");
}

}  // namespace

FakeClaude::FakeClaude(std::string_view script)
    : path_("PATH", path_with_first(dir_.path())) {
  const auto program = dir_ / "claude";
  write_file(program, "#!/bin/sh\n" + std::string(script) + "\n");
  // owner_all makes the script readable, writable and executable by its owner only.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

NoClaude::NoClaude() : path_("PATH", dir_.path().string()) {}

}  // namespace morvane::testing
