#include <filesystem>
#include <string>

#include "testing/fake_claude.h"

namespace morvane::testing {

const char fake_claude_detail::kPathSeparator = ';';

// cmd finds claude.cmd through PATH and PATHEXT; `type` copies the files'
// bytes unchanged.
void fake_claude_detail::write_replying_program(const std::filesystem::path& dir, int exit_code) {
  write_file(dir / "claude.cmd",
             "@echo off\r\n"
             "if \"%~1\"==\"--version\" if exist \"%~dp0version.txt\" "
             "(type \"%~dp0version.txt\" & exit /b 0)\r\n"
             "type \"%~dp0out.txt\"\r\n"
             "type \"%~dp0err.txt\" 1>&2\r\n"
             "exit /b " +
                 std::to_string(exit_code) + "\r\n");
}

}  // namespace morvane::testing
