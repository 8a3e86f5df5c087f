/*
 * POSIX side of the fake claude: PATH entries are separated by ':', and each program is a /bin/sh
 * script that only its owner may read, write or run. The replying script reads its files from its
 * own directory, so it works from any working directory.
 */
#include <filesystem>
#include <string>

#include "testing/fake_claude.h"

namespace morvane::testing {

const char fake_claude_detail::kPathSeparator = ':';

namespace {

void write_script(const std::filesystem::path& program, std::string_view body) {
  write_file(program, "#!/bin/sh\n" + std::string(body) + "\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace

void fake_claude_detail::write_replying_program(const std::filesystem::path& dir, int exit_code) {
  // here expands to the quoted directory of $0, which is the script's own path when it was found
  // through PATH.
  const std::string here = "\"$(dirname \"$0\")\"";
  write_script(dir / "claude", "if [ \"$1\" = --version ] && [ -e " + here +
                                   "/version.txt ]; then cat " + here +
                                   "/version.txt; exit 0; fi\ncat " + here + "/out.txt\ncat " +
                                   here + "/err.txt >&2\nexit " + std::to_string(exit_code));
}

FakeClaude::FakeClaude(std::string_view script)
    : path_("PATH", fake_claude_detail::path_with_first(dir_.path())) {
  write_script(dir_ / "claude", script);
}

}  // namespace morvane::testing
