// What the profile store does when something stands in its way: a data
// directory that is not one, a file at its size bound, another instance
// holding the lock. Runs on every system.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/file_lock.h"
#include "platform/path_text.h"
#include "platform/regular_file.h"
#include "profiles/profile_store.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempHome;
using testing::write_file;

Loadout profile(std::string id, std::size_t note_bytes = 0) {
  return Loadout{
      .id = std::move(id), .name = "n", .note = std::string(note_bytes, 'x'), .agent = "claude"};
}

// A data directory that is a file holds no loadouts: a delete finds nothing
// and writes nothing, as with no data directory at all.
TEST(ProfileStoreLimits, ADataDirectoryThatIsAFileHoldsNothingToDelete) {
  TempHome home;
  write_file(home / ".morvane", "not a folder");
  EXPECT_EQ(list_profiles(), builtin_loadouts());
  EXPECT_EQ(delete_profile("x").error(), "profile not found: x");
  EXPECT_EQ(delete_profile("tmpl-debug").error(), "profile not found: tmpl-debug");
  EXPECT_EQ(read_text(home / ".morvane"), "not a folder");
}

// A save or delete never writes a file too large to be read back: the
// user's loadouts would all vanish from the list and every later save would
// be refused.
TEST(ProfileStoreLimits, AWriteThatWouldPassTheReadBoundIsRefused) {
  TempHome home;
  const std::string path_text = platform::path_text(profiles_path());
  fs::create_directories(home / ".morvane");
  // Two loadouts that take the file to within 8 KiB of the bound.
  const std::size_t room = platform::MAX_CONFIG_FILE_BYTES - 4096 - 1024;
  ASSERT_TRUE(write_profiles(profiles_path(), {profile("small"), profile("big", room)}));
  const std::string before = read_text(profiles_path());
  ASSERT_LE(before.size(), platform::MAX_CONFIG_FILE_BYTES);
  ASSERT_GT(before.size(), platform::MAX_CONFIG_FILE_BYTES - 8192);

  const std::string refused =
      "write " + path_text + ": the file would pass 64 MiB, the most Morvane reads back";
  EXPECT_EQ(save_profile(profile("small", 8192)).error(), refused);
  EXPECT_EQ(read_text(profiles_path()), before);
  // What still fits is saved.
  ASSERT_TRUE(save_profile(profile("fits", 1024)));
  const Loadout too_big = profile("x", platform::MAX_CONFIG_FILE_BYTES);
  EXPECT_EQ(write_profiles(profiles_path(), {too_big}).error(), refused);
}

// Another instance holding the lock (here a lock of this process, which
// excludes as another process's would): a save or delete answers within the
// bound, writing nothing, and goes through once the holder lets go.
TEST(ProfileStoreLimits, AHeldLockAnswersWithinItsBound) {
  TempHome home;
  ASSERT_TRUE(save_profile(profile("a")));
  const std::string before = read_text(profiles_path());
  fs::path lock_path = profiles_path();
  lock_path += ".lock";
  auto holder = platform::FileLock::acquire(lock_path, std::chrono::milliseconds(0));
  ASSERT_TRUE(holder && *holder);

  const std::string held = "another Morvane is holding the profiles file (" +
                           platform::path_text(lock_path) + "); try again once it is done";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(save_profile(profile("b")).error(), held);
  EXPECT_GE(std::chrono::steady_clock::now() - started, PROFILES_LOCK_WAIT);
  EXPECT_EQ(delete_profile("a").error(), held);
  // Nothing to delete needs no lock.
  EXPECT_EQ(delete_profile("zz").error(), "profile not found: zz");
  EXPECT_EQ(read_text(profiles_path()), before);

  holder->reset();
  ASSERT_TRUE(save_profile(profile("b")));
  ASSERT_TRUE(delete_profile("a"));
  ASSERT_EQ(load_profiles(profiles_path()).size(), 1u);
}

}  // namespace
}  // namespace morvane
