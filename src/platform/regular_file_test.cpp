#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_home.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace morvane::platform {
namespace {

using morvane::testing::TempDir;
using morvane::testing::write_file;
namespace fs = std::filesystem;

TEST(ReadRegularFile, WholeFileUpToItsBound) {
  TempDir tmp;
  std::string big(200000, 'x');
  big[123456] = '\0';
  write_file(tmp / "big", big);
  EXPECT_EQ(read_regular_file(tmp / "big", big.size()).value(), big);
  EXPECT_EQ(read_regular_file(tmp / "big", big.size() - 1).error(), kFileTooLarge);
  write_file(tmp / "empty", "");
  EXPECT_EQ(read_regular_file(tmp / "empty", 0).value(), "");
  EXPECT_EQ(read_regular_file(tmp / "big", 0).error(), kFileTooLarge);
}

TEST(ReadRegularFile, MissingAndDirectoriesFail) {
  TempDir tmp;
  EXPECT_FALSE(read_regular_file(tmp / "none", 10));
  EXPECT_EQ(read_regular_file(tmp.path(), 10).error(), kNotRegularFile);
}

TEST(RegularFile, ReadsInPiecesToTheEnd) {
  TempDir tmp;
  write_file(tmp / "f", "abcdef");
  auto file = RegularFile::open(tmp / "f");
  ASSERT_TRUE(file);
  std::string data = ">";
  EXPECT_EQ(file->read_some(data, 4).value(), 4u);
  EXPECT_EQ(file->read_some(data, 4).value(), 2u);
  EXPECT_EQ(file->read_some(data, 4).value(), 0u);
  EXPECT_EQ(data, ">abcdef");
}

#ifndef _WIN32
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
#endif

}  // namespace
}  // namespace morvane::platform
