/*
 * Exercises the profile store on a POSIX system, each test under a TempHome whose directory is the
 * home `profiles_path` resolves against. The early tests check the built-in templates and their
 * exact JSON, how saves replace or append by id, how deletes remove every match, and that unusable
 * files and failed writes leave the old file untouched. The later tests fork real child processes
 * with `in_child` and reap them with `ended_well` to act as other instances. Pipes and signals
 * order the steps between parent and child, so lock holding, waiting and crash leftovers are
 * tested across processes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/file_lock.h"
#include "profiles/profile_store.h"
#include "testing/file_size_limit.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempHome;
using testing::write_file;

// Reduces a list to its ids in order, so a test compares membership and order without comparing
// every field.
std::vector<std::string> ids(const std::vector<Loadout>& list) {
  std::vector<std::string> out;
  for (const Loadout& l : list) out.push_back(l.id);
  return out;
}

// A loadout that passes every check of `save_profile` by default; the other fields keep their
// defaults.
Loadout profile(std::string id, std::string name = "n", std::string agent = "claude") {
  return Loadout{.id = std::move(id), .name = std::move(name), .agent = std::move(agent)};
}

// Reads the file alone, without the templates that `list_profiles` puts in front.
std::vector<Loadout> stored() { return load_profiles(profiles_path()); }

// The debug template alone in an array, as the pretty writer lays it out: two-space indents, null
// for unset model and prompt, and a null plugin for the personal skill. A first save of that
// template must produce exactly this text.
constexpr std::string_view kDebugPretty = R"([
  {
    "id": "tmpl-debug",
    "name": "Debug",
    "note": "Systematic debugging.",
    "agent": "claude",
    "workdir": "",
    "skills": [
      {
        "name": "systematic-debugging",
        "scope": "plugin",
        "plugin": "superpowers",
        "path": ""
      },
      {
        "name": "bugfix",
        "scope": "personal",
        "plugin": null,
        "path": ""
      }
    ],
    "mcps": [],
    "model": null,
    "effort": "high",
    "prompt": null,
    "skipPerms": false,
    "builtin": true
  }
])";

TEST(BuiltinLoadouts, TheThreeTemplates) {
  const std::vector<Loadout> t = builtin_loadouts();
  // Fixes the order of the templates; index 2 is the debug template, which later tests take by
  // that index.
  ASSERT_EQ(ids(t), (std::vector<std::string>{"tmpl-research", "tmpl-frontend", "tmpl-debug"}));
  EXPECT_EQ(loadouts_to_pretty_json({t[2]}), kDebugPretty);
  // The compact form of the other two templates, showing empty `sourcePath` on each MCP and a null
  // effort on the frontend one.
  EXPECT_EQ(loadouts_to_json({t[0], t[1]}),
            R"([{"id":"tmpl-research","name":"Research","note":"Deep research with a second )"
            R"(opinion.","agent":"claude","workdir":"","skills":[{"name":"deep-research",)"
            R"("scope":"personal","plugin":null,"path":""},{"name":"consult-codex","scope":)"
            R"("personal","plugin":null,"path":""}],"mcps":[{"name":"github","scope":"user",)"
            R"("sourcePath":""},{"name":"microsoft-learn","scope":"user","sourcePath":""}],)"
            R"("model":"opus","effort":"high","prompt":null,"skipPerms":false,"builtin":true},)"
            R"({"id":"tmpl-frontend","name":"Frontend","note":"Build UI with design taste + )"
            R"(browser check.","agent":"claude","workdir":"","skills":[{"name":)"
            R"("design-taste-frontend","scope":"plugin","plugin":"design-taste-frontend",)"
            R"("path":""},{"name":"frontend-design","scope":"plugin","plugin":)"
            R"("frontend-design","path":""}],"mcps":[{"name":"playwright","scope":"user",)"
            R"("sourcePath":""}],"model":"sonnet","effort":null,"prompt":null,)"
            R"("skipPerms":false,"builtin":true}])");
  // Fields in order: name, scope, plugin, path, with the path left empty.
  EXPECT_EQ(plugin_skill_ref("s", "p"), (SkillRef{"s", "plugin", "p", ""}));
}

TEST(ProfileStore, WithoutAFileOnlyTheTemplatesAndNothingToDelete) {
  TempHome home;
  EXPECT_EQ(profiles_path(), home.path() / ".morvane" / "profiles.json");
  EXPECT_EQ(list_profiles(), builtin_loadouts());
  // The delete looks for the id before taking any lock, so even a template id is not found when
  // nothing is stored.
  EXPECT_EQ(delete_profile("x").error(), "profile not found: x");
  EXPECT_EQ(delete_profile("tmpl-debug").error(), "profile not found: tmpl-debug");
  // Neither listing nor deleting creates the data directory.
  EXPECT_FALSE(fs::exists(home / ".morvane"));
}

TEST(ProfileStore, FirstSaveWritesThePrettyFileAndDeleteLeavesAnEmptyArray) {
  TempHome home;
  Loadout debug = builtin_loadouts()[2];
  ASSERT_TRUE(save_profile(debug));
  EXPECT_EQ(read_text(profiles_path()), kDebugPretty);

  // A template's id is accepted and stored; the template still comes first,
  // so a lookup finds the template.
  const std::vector<Loadout> list = list_profiles();
  // Listing never removes duplicates: the stored copy follows the three templates.
  EXPECT_EQ(ids(list), (std::vector<std::string>{"tmpl-research", "tmpl-frontend", "tmpl-debug",
                                                 "tmpl-debug"}));
  Loadout changed = debug;
  changed.name = "Mine";
  ASSERT_TRUE(save_profile(changed));
  // `find_loadout` returns the first match, which is the template, so the saved rename is not what
  // a lookup by id finds.
  EXPECT_EQ(find_loadout(list_profiles(), "tmpl-debug")->name, "Debug");
  EXPECT_EQ(list_profiles().back().name, "Mine");
  EXPECT_TRUE(list_profiles().back().builtin) << "stored exactly as saved";

  ASSERT_TRUE(delete_profile("tmpl-debug"));
  // An empty list is written as exactly "[]".
  EXPECT_EQ(read_text(profiles_path()), "[]");
  EXPECT_EQ(list_profiles(), builtin_loadouts());
}

TEST(ProfileStore, SaveChecksIdNameAndAgentAfterMakingTheDataDirectory) {
  struct Case {
    Loadout loadout;
    const char* error;
  };
  // Blank ids and names include Unicode spaces such as the ideographic space, no-break space and
  // line separator; the agent is compared exactly, so case or a trailing space fails.
  const Case cases[] = {
      {profile("   "), "profile id is empty"},
      {profile(""), "profile id is empty"},
      {profile("\u3000\t\u00a0\n", ""), "profile id is empty"},
      {profile("a", " \u2028"), "profile name is empty"},
      {profile("a", "n", "codex "), "unknown agent: codex "},
      {profile("a", "n", "Claude"), "unknown agent: Claude"},
      {profile("a", "n", ""), "unknown agent: "},
  };
  for (const auto& c : cases) {
    TempHome home;
    // Each case gets a fresh home: the data directory is made before any check, so it exists even
    // though the save fails, while the profiles file is never written.
    EXPECT_EQ(save_profile(c.loadout).error(), c.error) << c.loadout.id;
    EXPECT_TRUE(fs::is_directory(home / ".morvane"));
    EXPECT_FALSE(fs::exists(profiles_path()));
  }
}

TEST(ProfileStore, SaveReplacesTheFirstWithTheSameIdOrAppends) {
  TempHome home;
  // " a " and "a" are separate ids because ids are compared byte for byte.
  for (const char* id : {"b", " a ", "a", "c"}) ASSERT_TRUE(save_profile(profile(id)));
  EXPECT_EQ(ids(stored()), (std::vector<std::string>{"b", " a ", "a", "c"}));

  ASSERT_TRUE(save_profile(profile("a", "renamed", "codex")));
  const std::vector<Loadout> after = stored();
  EXPECT_EQ(ids(after), (std::vector<std::string>{"b", " a ", "a", "c"}));
  // The replacement keeps the position of "a" (index 2) and leaves " a " unchanged.
  EXPECT_EQ(after[2], profile("a", "renamed", "codex"));
  EXPECT_EQ(after[1].name, "n");
}

TEST(ProfileStore, ARepeatedIdIsReplacedOnceAndDeletedEverywhere) {
  TempHome home;
  fs::create_directories(home / ".morvane");
  // `write_profiles` is used directly to plant a repeated id, which `save_profile` alone would
  // never create.
  ASSERT_TRUE(
      write_profiles(profiles_path(), {profile("x", "1"), profile("y"), profile("x", "2")}));

  ASSERT_TRUE(save_profile(profile("x", "3")));
  std::vector<Loadout> now = stored();
  ASSERT_EQ(now.size(), 3u);
  // Only the first "x" is replaced; the one at index 2 keeps name "2".
  EXPECT_EQ(now[0].name, "3");
  EXPECT_EQ(now[2].name, "2");

  ASSERT_TRUE(delete_profile("x"));
  EXPECT_EQ(ids(stored()), (std::vector<std::string>{"y"}));
  // Id lookups are case-sensitive, so "X" is not found once both "x" entries are gone.
  EXPECT_EQ(delete_profile("X").error(), "profile not found: X");
}

// A file that cannot be used lists as empty, is never overwritten by a save
// and is left alone by a delete.
TEST(ProfileStore, AnUnusableFileListsAsEmptyAndIsNeverOverwritten) {
  struct Case {
    std::string content;
    std::string reason;
  };
  // A well-formed file with one loadout, varied by the cases below.
  const std::string one = R"([{"id":"a","name":"n","agent":"claude"}])";
  // An empty reason means only the "read {path}: " prefix is checked.
  const Case cases[] = {
      {"\xEF\xBB\xBF" + one, "unexpected byte-order mark at the start"},
      {R"([{"id":"a","name":"n","agent":"claude"},])", ""},
      {"[{\"id\":\"a\",\"name\":\"n\xFF\",\"agent\":\"claude\"}]", "the file is not valid UTF-8"},
      {R"([{"id":"a","name":"n"}])", "missing field `agent`"},
      {"", ""},
  };
  // In each case the file reads as no loadouts, so listing shows only the templates and the delete
  // of "a" answers not found, while the save refuses and the content stays byte for byte.
  for (const auto& c : cases) {
    TempHome home;
    write_file(profiles_path(), c.content);
    EXPECT_EQ(list_profiles(), builtin_loadouts()) << c.content;
    auto saved = save_profile(profile("b"));
    ASSERT_FALSE(saved) << c.content;
    const std::string prefix = "read " + profiles_path().string() + ": ";
    EXPECT_TRUE(saved.error().starts_with(prefix)) << saved.error();
    if (!c.reason.empty()) {
      EXPECT_EQ(saved.error(), prefix + c.reason);
    }
    EXPECT_EQ(delete_profile("a").error(), "profile not found: a");
    EXPECT_EQ(read_text(profiles_path()), c.content);
  }

  {
    TempHome home;
    // A directory at the profiles path is refused by the regular-file read.
    fs::create_directories(profiles_path());
    EXPECT_EQ(save_profile(profile("b")).error(),
              "read " + profiles_path().string() + ": not a regular file");
  }
  // A FIFO is never opened: it would wait for a writer and hold the window.
  TempHome home;
  fs::create_directories(home / ".morvane");
  // A FIFO fails the same regular-file check, so it is never opened; the delete sees no loadouts
  // and the FIFO is left in place.
  ASSERT_EQ(::mkfifo(profiles_path().c_str(), 0600), 0);
  EXPECT_EQ(list_profiles(), builtin_loadouts());
  EXPECT_EQ(save_profile(profile("b")).error(),
            "read " + profiles_path().string() + ": not a regular file");
  EXPECT_EQ(delete_profile("a").error(), "profile not found: a");
  EXPECT_TRUE(fs::is_fifo(profiles_path()));
}

TEST(ProfileStore, AFailedWriteKeepsTheOldFile) {
  TempHome home;
  ASSERT_TRUE(save_profile(profile("a")));
  const std::string before = read_text(profiles_path());

  Loadout big = profile("b");
  big.note = std::string(16384, 'x');
  Result<void> saved;
  {
    // Lowers the process file-size limit only for this scope, so the 16384-byte note makes the
    // temporary file's write fail.
    testing::ScopedFileSizeLimit limit(4096);
    saved = save_profile(big);
  }
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "write " + profiles_path().string() + ": File too large (os error 27)");
  // The failure came before the rename, so the old file is still whole.
  EXPECT_EQ(read_text(profiles_path()), before);
}

TEST(ProfileStore, ADataDirectoryThatCannotBeMadeIsReported) {
  TempHome home;
  write_file(home / "file", "");
  // HOME names a regular file, so creating .morvane beneath it fails with "Not a directory".
  testing::ScopedEnv env("HOME", (home / "file").string());
  EXPECT_EQ(save_profile(profile("a")).error(), "create ~/.morvane: Not a directory (os error 20)");
  // A parent directory that does not exist makes the write fail with the system's message after
  // the path.
  EXPECT_EQ(write_profiles(home / "absent" / "p.json", {}).error(),
            "write " + (home / "absent" / "p.json").string() +
                ": No such file or directory (os error 2)");
}

// Runs `work` in a child process of its own, as another instance would;
// the child's exit status says whether every step of it succeeded.
pid_t in_child(const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  // The child leaves with `_exit`, skipping exit handlers and the test framework's teardown in its
  // copy of the parent; status 0 means `work` returned true.
  if (pid == 0) ::_exit(work() ? 0 : 1);
  return pid;
}

bool ended_well(pid_t pid) {
  int status = 0;
  // A child killed by a signal did not exit normally, so it counts as failed.
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> numbered(std::string_view prefix, int count) {
  std::vector<std::string> out;
  // numbered("a", 3) gives "a0", "a1", "a2".
  for (int i = 0; i < count; ++i) out.push_back(std::string(prefix) + std::to_string(i));
  return out;
}

bool save_all(const std::vector<std::string>& names) {
  for (const std::string& id : names) {
    // Stops at the first failed save.
    if (!save_profile(profile(id))) return false;
  }
  return true;
}

// Two instances saving and deleting at the same moment: each change holds
// the lock from its read to its write, so none is lost and none comes back.
TEST(ProfileStore, TwoInstancesNeverLoseEachOthersChanges) {
  TempHome home;
  const std::vector<std::string> doomed = numbered("d", 25);
  // The doomed ids are saved before any child starts, so the deleter finds each of them.
  ASSERT_TRUE(save_all(doomed));
  const std::vector<std::string> a = numbered("a", 50);
  const std::vector<std::string> b = numbered("b", 50);
  // All three children run at once; a lost update would drop an "a" or "b" id or bring back a "d"
  // id, and a child that waits past PROFILES_LOCK_WAIT fails.
  const pid_t saving_a = in_child([&] { return save_all(a); });
  const pid_t saving_b = in_child([&] { return save_all(b); });
  const pid_t deleting = in_child([&] {
    for (const std::string& id : doomed) {
      if (!delete_profile(id)) return false;
    }
    return true;
  });
  EXPECT_TRUE(ended_well(saving_a));
  EXPECT_TRUE(ended_well(saving_b));
  EXPECT_TRUE(ended_well(deleting));

  std::vector<std::string> want = a;
  want.insert(want.end(), b.begin(), b.end());
  std::vector<std::string> got = ids(stored());
  // Sorted because the interleaving of the children decides the stored order.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

// A writer killed between creating its temporary file and renaming it
// leaves the file behind; the next save, holding the lock, knows no writer
// is active and removes it.
TEST(ProfileStore, ASaveKilledMidWriteLeavesNothingAfterTheNextSave) {
  TempHome home;
  ASSERT_TRUE(save_profile(profile("kept")));
  // Lists entries named ".profiles.json.<anything>.tmp", the pattern this test takes as a writer's
  // temporary file.
  const auto temp_files = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(home / ".morvane")) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".profiles.json.") && name.ends_with(".tmp")) {
        found.push_back(entry.path());
      }
    }
    return found;
  };
  Loadout big = profile("big");
  // An 8 MiB note makes each write long enough that the kill likely lands between creating the
  // temporary file and renaming it.
  big.note = std::string(std::size_t{8} << 20, 'x');
  // The kill may, rarely, land just after a rename: then another writer.
  bool left_behind = false;
  for (int attempt = 0; attempt < 10 && !left_behind; ++attempt) {
    const pid_t writer = in_child([&] {
      for (;;) {
        if (!save_profile(big)) return false;
      }
    });
    // Polls every 500 microseconds, at most 20000 times (about 10 seconds), until a temporary file
    // appears.
    for (int i = 0; i < 20000 && temp_files().empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    left_behind = !temp_files().empty();
  }
  ASSERT_TRUE(left_behind) << "no writer was ever killed mid-write";

  ASSERT_TRUE(save_profile(profile("after")));
  EXPECT_TRUE(temp_files().empty());
  const std::vector<std::string> after = ids(stored());
  // The killed writer's partial file never replaced the profiles file, so "kept" is still first
  // and the new save is last.
  EXPECT_EQ(after.front(), "kept");
  EXPECT_EQ(after.back(), "after");
  // A file of another name that only looks alike stays.
  write_file(home / ".morvane" / ".profiles.json.notes.tmp", "mine");
  ASSERT_TRUE(save_profile(profile("again")));
  // A loose match of the pattern is not removed, so a user's file of that shape survives.
  EXPECT_TRUE(fs::exists(home / ".morvane" / ".profiles.json.notes.tmp"));
}

// Another instance stopped (SIGSTOP) while it holds the lock: a save answers
// within the bound instead of waiting for ever, and once the holder runs on
// and lets go the next save goes through.
TEST(ProfileStore, AStoppedLockHolderDelaysASaveOnlyForTheBound) {
  TempHome home;
  ASSERT_TRUE(save_profile(profile("a")));
  fs::path lock_path = profiles_path();
  lock_path += ".lock";
  // `held` tells the test the child holds the lock; `release` keeps the child blocked until the
  // test closes its write end.
  int held[2], release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = in_child([&] {
    ::close(held[0]);
    ::close(release[1]);
    // A zero wait makes the child fail at once rather than wait if the lock were already taken.
    auto lock = platform::FileLock::acquire(lock_path, std::chrono::milliseconds(0));
    if (!lock || !*lock) return false;
    char byte = 1;
    if (::write(held[1], &byte, 1) != 1) return false;
    // A read of 0 bytes means end of file, which comes only once the test closes the last write
    // end.
    return ::read(release[0], &byte, 1) == 0;  // until the test closes its end
  });
  ::close(held[1]);
  ::close(release[0]);
  char byte = 0;
  // The child must hold the lock before it is stopped, or the save below could take it.
  ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the holder never took the lock";
  // A stopped process still exists, so its lock is not dropped.
  ASSERT_EQ(::kill(holder, SIGSTOP), 0);

  // The save waits the whole PROFILES_LOCK_WAIT before giving up.
  EXPECT_EQ(save_profile(profile("b")).error(), "another Morvane is holding the profiles file (" +
                                                    lock_path.string() +
                                                    "); try again once it is done");
  EXPECT_EQ(ids(stored()), (std::vector<std::string>{"a"}));

  // Resumed, the child reads end of file after the close, returns and exits, which lets go of the
  // lock.
  ASSERT_EQ(::kill(holder, SIGCONT), 0);
  ::close(release[1]);
  // This save's wait covers the time the child takes to exit.
  ASSERT_TRUE(save_profile(profile("b")));
  EXPECT_TRUE(ended_well(holder));
  EXPECT_EQ(ids(stored()), (std::vector<std::string>{"a", "b"}));
  ::close(held[0]);
}

TEST(FindLoadout, FirstExactMatch) {
  // Ids differ only in case or repeat, to show the match is exact and the first one wins.
  const std::vector<Loadout> list = {profile("a", "1"), profile("A", "2"), profile("a", "3")};
  EXPECT_EQ(find_loadout(list, "a")->name, "1");
  EXPECT_EQ(find_loadout(list, "A")->name, "2");
  // No trimming: a trailing space finds nothing, as does an empty list.
  EXPECT_EQ(find_loadout(list, "a "), std::nullopt);
  EXPECT_EQ(find_loadout({}, "a"), std::nullopt);
}

}  // namespace
}  // namespace morvane
