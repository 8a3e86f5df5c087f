/*
 * Checks the bounded reader: whole reads at and past the byte bound, failures for a missing path
 * and a directory, and reads in pieces through RegularFile.
 */
#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_home.h"

namespace morvane::platform {
namespace {

using morvane::testing::TempDir;
using morvane::testing::write_file;
namespace fs = std::filesystem;

TEST(ReadRegularFile, WholeFileUpToItsBound) {
  TempDir tmp;
  std::string big(200000, 'x');
  // A NUL byte in the middle shows that the content is kept as bytes and not cut at a zero.
  big[123456] = '\0';
  write_file(tmp / "big", big);
  EXPECT_EQ(read_regular_file(tmp / "big", big.size()).value(), big);
  // With a bound of 199999 the reader asks for one byte more, gets it and refuses the file.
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
  // Each call appends after what data already holds, so the leading '>' stays.
  EXPECT_EQ(file->read_some(data, 4).value(), 4u);
  EXPECT_EQ(file->read_some(data, 4).value(), 2u);
  EXPECT_EQ(file->read_some(data, 4).value(), 0u);
  EXPECT_EQ(data, ">abcdef");
}

}  // namespace
}  // namespace morvane::platform
