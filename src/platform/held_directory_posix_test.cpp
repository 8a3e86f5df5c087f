// A run directory attacked with symbolic links, which only a POSIX system
// lets a test make; the cases every system runs are in
// held_directory_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/held_directory.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

namespace fs = std::filesystem;
using morvane::testing::read_text;
using morvane::testing::TempDir;
using morvane::testing::write_file;

// Someone with write access to the launch folder swaps a part of the run
// for a link between two steps: the step fails and nothing lands where the
// link points.
TEST(HeldDirectory, RefusesALinkSwappedInBetweenSteps) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  auto run = HeldDirectory::make(dir / "run");
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->make_directories("runtime"));
  fs::rename(dir / "run/runtime", dir / "run/runtime-old");
  fs::create_directory_symlink(dir / "elsewhere", dir / "run/runtime");
  // Linux reports a link opened as a directory without following it so.
  const std::string loop = "Not a directory (os error 20)";
  EXPECT_EQ(run->write_file("runtime/mcp.json", "{\"token\": 1}", FileMode::kPrivate).error(),
            loop);
  EXPECT_EQ(run->make_directories("runtime/sub").error(), loop);
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

  // A link in place of the file itself is removed, never written through.
  write_file(dir / "target", "keep");
  fs::create_symlink(dir / "target", dir / "run/runtime-old/launcher.sh");
  ASSERT_TRUE(run->write_file("runtime-old/launcher.sh", "script", FileMode::kPrivateExecutable));
  EXPECT_EQ(read_text(dir / "target"), "keep");
  EXPECT_EQ(fs::status(dir / "run/runtime-old/launcher.sh").permissions() & fs::perms::all,
            fs::perms::owner_all);

  // The run directory itself swapped: no longer in place; a link is never
  // opened as one.
  fs::rename(dir / "run", dir / "run-old");
  fs::create_directory_symlink(dir / "run-old", dir / "run");
  EXPECT_FALSE(run->still_in_place());
  EXPECT_EQ(HeldDirectory::make(dir / "run").error(), loop);
}

}  // namespace
}  // namespace morvane::platform
