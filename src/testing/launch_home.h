// The launch tests' shared fixture: a temp home whose PATH holds only a
// fake terminal, and the terminal's record of how it was started. Used by
// launch_agent_test.cpp and launch_agent_posix_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launch/launch_agent.h"
#include "testing/host.h"
#include "testing/temp_home.h"

namespace morvane::testing {

using Lines = std::vector<std::string>;

// A fake terminal, first on PATH: it writes its working directory and its
// arguments, one a line, and with `run` then runs the command after "-e" as
// a terminal would. On Windows it is the recorder as wt.exe, which writes its
// command line and working directory to started.txt beside itself.
inline void write_fake_terminal(const std::filesystem::path& bin, std::string_view name,
                                const std::filesystem::path& record, bool run = false) {
  if (windows_host()) return write_fake_terminal(bin);
  write_file(bin / name,
             "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                 record.string() + ".tmp'\n/bin/mv '" + record.string() + ".tmp' '" +
                 record.string() + "'\n" + (run ? "shift\nexec \"$@\" < /dev/null\n" : ""));
  std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
}

// The terminal runs on by itself: its record is awaited.
inline Lines wait_for_lines(const std::filesystem::path& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Lines lines;
  std::string text = read_text(path);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// A temp home with a working directory, a fake terminal and nothing else
// on PATH, and the process in a directory that is no project.
struct LaunchHome {
  TempHome home;
  TempDir work;
  TempDir elsewhere;
  std::filesystem::path bin = home / "bin";
  std::filesystem::path record = bin / "started.txt";
  ScopedEnv path{"PATH", bin.string()};
  ScopedCwd cwd{elsewhere.path()};
  std::filesystem::path launch = home / ".morvane/launch";

  LaunchHome() { std::filesystem::create_directories(bin); }
  // A started fake terminal still writes its record: let it finish before
  // the home goes.
  ~LaunchHome() {
    if (!runs().empty()) wait_for_lines(record);
  }
  std::string wd() const { return work.path().string(); }

  Loadout loadout(std::string agent = "claude") const {
    Loadout l;
    l.id = "p1";
    l.name = "P";
    l.agent = std::move(agent);
    l.workdir = wd();
    return l;
  }
  std::vector<std::filesystem::path> runs() const {
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::is_directory(launch)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(launch))
      found.push_back(entry.path());
    return found;
  }
  std::filesystem::path only_run() const {
    const auto all = runs();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? std::filesystem::path() : all.front();
  }
};

}  // namespace morvane::testing
