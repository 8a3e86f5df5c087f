/*
 * Tests spawn_detached on POSIX by starting sh and reading back a file the script writes. The
 * checks cover the working directory, arguments arriving unsplit and unexpanded, and standard
 * input reading as empty. They also cover the error text when the program or the directory is
 * missing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/spawn.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

using morvane::testing::read_text;
using morvane::testing::TempDir;

// The child runs on by itself, so its output is awaited by polling.
std::string wait_for_file(const std::filesystem::path& path, std::string_view end_marker) {
  // 500 tries 20 ms apart give the child about ten seconds; on timeout whatever was written is
  // returned, so the failed comparison shows it.
  for (int i = 0; i < 500; ++i) {
    std::string text = read_text(path);
    if (text.ends_with(end_marker)) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return read_text(path);
}

TEST(SpawnDetached, RunsInTheDirectoryWithEachArgumentWhole) {
  TempDir dir;
  const auto out = dir / "out.txt";
  // With sh -c the word after the script becomes $0, so the output path, "two words" and the
  // quoted text are $1, $2 and $3; the space, quote, $HOME and backquotes must come back
  // literally.
  const std::vector<std::string> args = {
      "-c",
      "pwd > \"$1\"; printf '%s|' \"$2\" \"$3\" >> \"$1\"; read x; echo \"[$x]\" >> \"$1\"",
      "sh",
      out.string(),
      "two words",
      "it's $HOME `x`"};
  ASSERT_TRUE(spawn_detached("sh", args, {.current_dir = dir.path()}));
  // read meets end of file on the null device, so x is empty and the last line is "[]".
  EXPECT_EQ(wait_for_file(out, "]\n"), dir.path().string() + "\ntwo words|it's $HOME `x`|[]\n");
}

TEST(SpawnDetached, ReportsWhyItCouldNotStart) {
  TempDir dir;
  const std::vector<std::string> none;
  auto missing = spawn_detached("morvane-no-such-program", none);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  // A working directory that does not exist yields the same system error as a missing program.
  auto no_dir = spawn_detached("true", none, {.current_dir = dir / "gone"});
  ASSERT_FALSE(no_dir);
  EXPECT_EQ(no_dir.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace morvane::platform
