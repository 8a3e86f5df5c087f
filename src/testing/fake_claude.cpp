/*
 * Holds the fake claude parts shared by both systems: the PATH value with a directory put first,
 * and constructors that write the reply files or leave PATH holding one empty directory. The
 * script writer and the separator come from each system's own file.
 */
#include "testing/fake_claude.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvane::testing {
using fake_claude_detail::path_with_first;

std::string fake_claude_detail::path_with_first(const std::filesystem::path& dir) {
  const char* old = std::getenv("PATH");
  return old ? dir.string() + kPathSeparator + old : dir.string();
}

FakeClaude::FakeClaude(FakeReply reply, std::optional<std::string> version)
    : path_("PATH", path_with_first(dir_.path())) {
  write_file(dir_ / "out.txt", reply.out);
  write_file(dir_ / "err.txt", reply.err);
  if (version) write_file(dir_ / "version.txt", *version);
  fake_claude_detail::write_replying_program(dir_.path(), reply.exit_code);
}

NoClaude::NoClaude() : path_("PATH", dir_.path().string()) {}

}  // namespace morvane::testing
