/*
 * Table tests cover the two path-text predicates and relative_age. Tree tests run the project-root
 * search under a temporary directory, passing home and the start directory explicitly, except for
 * one case that sets the process's home and working directory.
 */
#include "skills/project_root.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

TEST(SamePathText, Table) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  // Letter case counts everywhere except in a drive letter, so "c:x" equals "C:x", while "/C:/x"
  // and "cc:/x" have no drive in their first two bytes and differ from their upper-case forms. "."
  // and "" both have no components and no root, so they match.
  constexpr Case kCases[] = {
      {"/home/u", "/home/u", true},
      {"/home/u/", "/home/u", true},
      {"/home//u", "/home/u", true},
      {"/home/./u/.", "/home/u", true},
      {"C:\\Users\\u", "C:/Users/u", true},
      {"c:\\Users\\u", "C:\\Users\\u", true},
      {"C:\\Users\\U", "C:\\Users\\u", false},
      {"/Home/u", "/home/u", false},
      {"C:\\Users\\u", "D:\\Users\\u", false},
      {"C:\\Users\\u", "C:Users\\u", false},
      {"/home/u", "home/u", false},
      {"/home/u", "/home/u/x", false},
      {"/home/u/..", "/home", false},
      {".", "/", false},
      {".", "", true},
      {"/", "//", true},
      {"cc:/x", "CC:/x", false},
      {"/C:/x", "/c:/x", false},
      {"C:", "C:\\", false},
      {"c:x", "C:x", true},
  };
  for (const auto& c : kCases) EXPECT_EQ(same_path_text(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

// The search tests a root and stops there: a share never leads on to its
// server or to the current drive's root, where another project could be.
TEST(DriveOrShareRoot, Table) {
  struct Case {
    std::string_view path;
    bool root;
  };
  // "\\srv" counts as a root because it has one component, fewer than a share's two; "\\.\C:\proj"
  // has two parts after the prefix and so is not a root.
  constexpr Case kCases[] = {
      {"/", true},
      {"/home", false},
      {"C:\\", true},
      {"c:/", true},
      {"C:", true},
      {"C:\\proj", false},
      {"\\\\srv\\share\\proj\\sub", false},
      {"\\\\srv\\share\\proj", false},
      {"\\\\srv\\share", true},
      {"\\\\srv\\share\\", true},
      {"//srv/share", true},
      {"\\\\srv", true},
      {"\\\\?\\C:\\", true},
      {"\\\\?\\C:", true},
      {"\\\\?\\C:\\proj", false},
      {"\\\\?\\UNC\\srv\\share", true},
      {"\\\\?\\unc\\srv\\share\\", true},
      {"\\\\?\\UNC\\srv\\share\\proj", false},
      {"\\\\.\\C:\\proj", false},
      {"relative", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(is_drive_or_share_root(c.path), c.root) << c.path;
}

TEST(FindProjectRoot, MarkersInOrderAndNearestFirst) {
  TempDir tmp;
  const fs::path home = tmp / "home";
  const fs::path deep = tmp / "work" / "a" / "b" / "c";
  fs::create_directories(home);
  fs::create_directories(deep);
  // Nothing on the way up to the file system's root (or a marker above tmp).
  const auto none = find_project_root(home, deep);
  // The real tree above tmp may hold a marker, so only a result inside tmp would be wrong.
  EXPECT_TRUE(!none || !none->string().starts_with(tmp.path().string()));

  // Markers of the wrong kind, a ".mcp.json" directory and a ".claude" file, are passed over and
  // leave the result as before.
  fs::create_directories(tmp / "work" / ".mcp.json");  // a directory: no marker
  write_file(tmp / "work" / "a" / ".claude", "");      // a file: no marker
  EXPECT_TRUE(!find_project_root(home, deep) ||
              !find_project_root(home, deep)->string().starts_with(tmp.path().string()));

  // Each nearer marker then wins over those above it: first work, then work/a/b, then deep itself.
  write_file(tmp / "work" / ".git", "gitdir: elsewhere");  // a file counts
  EXPECT_EQ(find_project_root(home, deep), tmp / "work");
  fs::create_directories(tmp / "work" / "a" / "b" / ".claude");
  EXPECT_EQ(find_project_root(home, deep), tmp / "work" / "a" / "b");
  write_file(deep / ".mcp.json", "{}");
  EXPECT_EQ(find_project_root(home, deep), deep);
}

TEST(FindProjectRoot, StopsAtHome) {
  TempDir tmp;
  const fs::path home = tmp / "home";
  fs::create_directories(home / ".claude");
  fs::create_directories(home / "proj" / "sub");
  // The search returns nullopt at home before it ever reaches tmp, so this marker above home is
  // never seen.
  write_file(tmp / ".mcp.json", "{}");  // above home: never reached
  EXPECT_EQ(find_project_root(home, home), std::nullopt);
  EXPECT_EQ(find_project_root(home, home / "proj" / "sub"), std::nullopt);
  // A trailing separator on home still matches through same_path_text.
  EXPECT_EQ(find_project_root(home.string() + "/", home / "proj"), std::nullopt);
  // Home "." is never the absolute working directory: the search goes on up.
  EXPECT_EQ(find_project_root(".", home / "proj"), home);
}

TEST(FindProjectRoot, FromTheWorkingDirectory) {
  testing::TempHome home;
  TempDir tmp;
  fs::create_directories(tmp / "p" / ".claude");
  fs::create_directories(tmp / "p" / "x");
  // ScopedCwd sets the working directory that the overload without arguments reads.
  testing::ScopedCwd cwd(tmp / "p" / "x");
  EXPECT_EQ(find_project_root(), tmp / "p");
}

TEST(RelativeAge, Table) {
  constexpr std::uint64_t now = 1'800'000'000;
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "just now"},  {59, "just now"},   {60, "1m"},       {3599, "59m"},    {3600, "1h"},
      {86399, "23h"},   {86400, "1d"},      {604799, "6d"},   {604800, "1w"},   {2591999, "4w"},
      {2592000, "1mo"}, {31535999, "12mo"}, {31536000, "1y"}, {63072000, "2y"},
  };
  // Each age is subtracted from a fixed now, so results do not depend on the clock; the cases sit
  // on both sides of each unit threshold.
  for (const auto& [age, want] : cases) EXPECT_EQ(relative_age(now - age, now), want) << age;
  EXPECT_EQ(relative_age(0, now), "—");
  EXPECT_EQ(relative_age(now + 100, now), "just now");
  // A now earlier than ts clamps the age to 0.
  EXPECT_EQ(relative_age(5, 0), "just now");  // a clock before 1970 reads 0
  EXPECT_EQ(relative_age(0), "—");
  // These two read the real clock: an hour ahead is still "just now", and two hours back is "2h",
  // with room for the clock to tick between reads.
  EXPECT_EQ(relative_age(platform::now_secs() + 3600), "just now");
  EXPECT_EQ(relative_age(platform::now_secs() - 7200), "2h");
}

}  // namespace
}  // namespace morvane
