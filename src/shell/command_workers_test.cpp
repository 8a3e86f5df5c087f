#include "shell/command_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "lib/dispatch_command.h"
#include "profiles/profile_store.h"
#include "shell/application.h"
#include "testing/host.h"
#include "testing/temp_home.h"

namespace morvane::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// The window's thread, played by the test's own thread: dispatch() queues a
// task here and pump() runs the queued tasks, as the event loop does.
std::mutex window_mutex;
std::condition_variable window_wake;
std::deque<std::function<void()>> window_tasks;

// Runs the tasks handed to the window's thread until `done` holds; false
// when it does not within a generous bound (a hung worker fails the test).
bool pump_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    std::unique_lock<std::mutex> lock(window_mutex);
    if (!window_wake.wait_until(lock, give_up, [] { return !window_tasks.empty(); })) return false;
    auto task = std::move(window_tasks.front());
    window_tasks.pop_front();
    lock.unlock();
    task();
  }
  return true;
}

// What came back, in the order it reached the window's thread.
struct Answers {
  std::vector<std::pair<std::string, Result<std::string>>> got;
  std::thread::id window = std::this_thread::get_id();
  bool all_on_window = true;

  Reply to(std::string label) {
    return [this, label = std::move(label)](Result<std::string> answer) {
      all_on_window = all_on_window && std::this_thread::get_id() == window;
      got.emplace_back(label, std::move(answer));
    };
  }
  bool has(std::string_view label) const {
    for (const auto& [l, a] : got) {
      if (l == label) return true;
    }
    return false;
  }
};

json loadout(std::string_view id, std::string_view agent, const fs::path& workdir) {
  return {{"id", id},
          {"name", "Loadout " + std::string(id)},
          {"note", ""},
          {"agent", agent},
          {"workdir", workdir.string()},
          {"skills", json::array()},
          {"mcps", json::array()},
          {"model", nullptr},
          {"effort", nullptr},
          {"prompt", nullptr},
          {"skipPerms", false},
          {"builtin", false}};
}

Payload args(json value) { return Payload(std::move(value)); }

TEST(CommandWorkers, ManySavesAndDeletesSentAtOnceLeaveExactlyTheExpectedFile) {
  testing::TempHome home;
  CommandWorkers workers(&dispatch_command);
  Answers answers;
  // Twenty saves, every third one deleted again straight after, and one
  // saved a second time under a new name: all sent before any answer.
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "p" + std::to_string(i);
    ASSERT_TRUE(workers.submit("save_profile", args({{"profile", loadout(id, "claude", "/w")}}),
                               answers.to("save " + id)));
    if (i % 3 == 0) {
      ASSERT_TRUE(workers.submit("delete_profile", args({{"id", id}}), answers.to("delete " + id)));
    } else {
      expected.push_back(id);
    }
  }
  json renamed = loadout("p1", "codex", "/elsewhere");
  renamed["name"] = "Renamed";
  ASSERT_TRUE(
      workers.submit("save_profile", args({{"profile", renamed}}), answers.to("resave p1")));
  ASSERT_TRUE(workers.submit("list_profiles", args(json::object()), answers.to("list")));
  const std::size_t sent = 20 + 7 + 2;
  ASSERT_TRUE(pump_until([&] { return answers.got.size() == sent; }));

  EXPECT_TRUE(answers.all_on_window);
  // The ordered lane answers in the order the calls were sent.
  EXPECT_EQ(answers.got.front().first, "save p0");
  EXPECT_EQ(answers.got[1].first, "delete p0");
  EXPECT_EQ(answers.got.back().first, "list");
  for (const auto& [label, answer] : answers.got) EXPECT_TRUE(answer) << label;

  const json stored = json::parse(testing::read_text(home / ".morvane/profiles.json"));
  std::vector<std::string> ids;
  for (const json& p : stored) ids.push_back(p.at("id").get<std::string>());
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(stored.at(0).at("name"), "Renamed");
  // The list sent last saw every write before it: the three templates, then the file.
  EXPECT_EQ(json::parse(*answers.got.back().second).size(), 3 + expected.size());
}

TEST(CommandWorkers, ALaunchSentRightAfterASaveLaunchesTheSavedVersion) {
  testing::TempHome home;
  testing::TempDir first, second;
  testing::write_fake_terminal(home / "bin");
  testing::ScopedEnv path("PATH", (home / "bin").string());
  CommandWorkers workers(&dispatch_command);
  Answers answers;
  ASSERT_TRUE(workers.submit("save_profile",
                             args({{"profile", loadout("mine", "claude", first.path())}}),
                             answers.to("first save")));
  ASSERT_TRUE(pump_until([&] { return answers.has("first save"); }));

  ASSERT_TRUE(workers.submit("save_profile",
                             args({{"profile", loadout("mine", "codex", second.path())}}),
                             answers.to("second save")));
  ASSERT_TRUE(workers.submit(
      "launch_agent", args({{"id", "mine"}, {"workdirOverride", nullptr}, {"confirmed", false}}),
      answers.to("launch")));
  ASSERT_TRUE(pump_until([&] { return answers.has("launch"); }));
  EXPECT_EQ(answers.got.back().second, json("codex launched in " + second.path().string()).dump());
  // The fake terminal has started before the run directory goes with the home.
  for (int i = 0; i < 250 && !fs::exists(home / "bin/started.txt"); ++i)
    std::this_thread::sleep_for(20ms);
}

TEST(CommandWorkers, CatalogueReadsRunBesideTheProfileCommands) {
  testing::TempHome home;
  // A `claude` whose server list waits until the test lets it go.
  testing::write_file(home / "bin/claude",
                      "#!/bin/sh\n"
                      "if [ \"$1\" = mcp ]; then : > \"$HOME/started\"\n"
                      "  while [ ! -e \"$HOME/release\" ]; do sleep 0.02; done\n"
                      "  echo 'No MCP servers configured.'; exit 0; fi\n"
                      "echo '2.1.328 (Claude Code)'\n");
  fs::permissions(home / "bin/claude", fs::perms::owner_all);
  testing::ScopedEnv path("PATH", (home / "bin").string() + ":/usr/bin:/bin");
  CommandWorkers workers(&dispatch_command);
  Answers answers;
  ASSERT_TRUE(workers.submit("list_mcp", args(json::object()), answers.to("mcp")));
  for (int i = 0; i < 1500 && !fs::exists(home / "started"); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(home / "started"));

  ASSERT_TRUE(workers.submit("claude_version", args(json::object()), answers.to("version")));
  ASSERT_TRUE(workers.submit("list_profiles", args(json::object()), answers.to("profiles")));
  ASSERT_TRUE(pump_until([&] { return answers.has("version") && answers.has("profiles"); }));
  EXPECT_FALSE(answers.has("mcp"));

  testing::write_file(home / "release", "");
  ASSERT_TRUE(pump_until([&] { return answers.has("mcp"); }));
  EXPECT_EQ(answers.got.back().second, "[]");
}

TEST(CommandWorkers, OtherNamesAreNotTakenAndNotAnswered) {
  CommandWorkers workers(&dispatch_command);
  Answers answers;
  for (const char* name : {"scan_Skills", "list_profiles ", "", "window:close"}) {
    EXPECT_FALSE(workers.submit(name, args(json::object()), answers.to(name))) << name;
  }
  EXPECT_TRUE(answers.got.empty());
}

// A handler whose save waits for the test; counts what it served.
std::mutex gate_mutex;
std::condition_variable gate_wake;
bool gate_open = false;
std::atomic<int> served{0};

bool gated_handler(std::string_view name, const Payload&, const Responder& respond) {
  ++served;
  if (name == "save_profile") {
    std::unique_lock<std::mutex> lock(gate_mutex);
    gate_wake.wait(lock, [] { return gate_open; });
  }
  respond("null");
  return true;
}

void open_gate() {
  {
    const std::lock_guard<std::mutex> lock(gate_mutex);
    gate_open = true;
  }
  gate_wake.notify_all();
}

TEST(CommandWorkers, GoingAwayWaitsForNoCommandAndDropsTheQueuedOnes) {
  // However the test ends, the held save is let go, so no worker is left waiting.
  struct OpenAtEnd {
    ~OpenAtEnd() { open_gate(); }
  } open_at_end;
  Answers answers;
  auto workers = std::make_unique<CommandWorkers>(&gated_handler);
  ASSERT_TRUE(workers->submit("save_profile", args(json::object()), answers.to("save")));
  ASSERT_TRUE(workers->submit("list_profiles", args(json::object()), answers.to("list")));
  for (int i = 0; i < 1500 && served == 0; ++i) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(served, 1);

  // The save is still held: ending the arrangement must not wait for it.
  auto gone = std::async(std::launch::async, [&] { workers.reset(); });
  ASSERT_EQ(gone.wait_for(10s), std::future_status::ready);

  open_gate();
  ASSERT_TRUE(pump_until([&] { return answers.has("save"); }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(served, 1);
  EXPECT_FALSE(answers.has("list"));
}

}  // namespace

void dispatch(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(window_mutex);
    window_tasks.push_back(std::move(task));
  }
  window_wake.notify_one();
}

}  // namespace morvane::shell
