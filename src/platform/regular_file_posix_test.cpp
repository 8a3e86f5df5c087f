// The reader against files only a POSIX system lets a test make (links to
// devices, FIFOs, /proc files); the cases every system runs are in
// regular_file_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/regular_file.h"
#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

using morvane::testing::TempDir;
using morvane::testing::write_file;
namespace fs = std::filesystem;

// What a cloned repository can put where a configuration file is expected:
// a link to a device that never ends, a FIFO nobody writes, a /proc file
// that claims to be regular and never ends. None may hold or flood a reader.
TEST(ReadRegularFile, HostileKindsAreRefusedOrBounded) {
  TempDir tmp;
  fs::create_symlink("/dev/zero", tmp / "zero");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  write_file(tmp / "real", "{}");
  fs::create_symlink(tmp / "real", tmp / "link");
  EXPECT_EQ(read_regular_file(tmp / "zero", 1 << 20).error(), kNotRegularFile);
  EXPECT_EQ(read_regular_file(tmp / "fifo", 1 << 20).error(), kNotRegularFile);
  EXPECT_EQ(read_regular_file(tmp / "link", 1 << 20).value(), "{}");
  if (fs::exists("/proc/self/pagemap")) {
    fs::create_symlink("/proc/self/pagemap", tmp / "pagemap");
    const auto pagemap = read_regular_file(tmp / "pagemap", 1 << 20);
    ASSERT_FALSE(pagemap);
    // Unreadable for this user, or read up to the bound and refused.
    EXPECT_NE(pagemap.error(), kNotRegularFile);
  }
}

}  // namespace
}  // namespace morvane::platform
