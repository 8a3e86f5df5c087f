// morvane-invoke.exe launching a saved loadout as a user on Windows would:
// a home chosen by USERPROFILE, a skill holding names beyond ASCII, a home
// and a working directory holding ';' and blanks, and the test recorder
// standing in for Windows Terminal on PATH, so its command line can be read.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/path_text.h"
#include "platform/win32/wide.h"
#include "platform/windows_rules.h"
#include "testing/host.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::path_from_text;
using platform::path_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// Result of one child run: the exit code from GetExitCodeProcess and all bytes the child wrote to
// standard output.
struct InvokeRun {
  DWORD exit_code = 0;
  std::string out;
};

// Runs the morvane-invoke.exe of this build (beside the tests folder) and
// reads its standard output to the end.
InvokeRun run_invoke(const std::vector<std::string>& args) {
  // The module path is taken to be the test binary inside the tests folder, so two parent_path
  // steps reach the build folder that holds morvane-invoke.exe.
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path exe =
      fs::path(std::wstring(self, n)).parent_path().parent_path() / "morvane-invoke.exe";
  // command_line quotes each argument by Windows rules; the text is widened because CreateProcessW
  // takes UTF-16 and may write into the buffer, hence the mutable line.data().
  std::wstring line = platform::win32::widen(platform::windows::command_line(path_text(exe), args));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  // The pipe is made inheritable, then its read end is turned back off, so only the write end
  // passes to the child.
  EXPECT_TRUE(::CreatePipe(&read, &write, &inherit, 0));
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  // Child errors go to the test's own stderr, so they appear in the test log and never mix into
  // run.out.
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::CloseHandle(write);
  InvokeRun run;
  if (!started) {
    ::CloseHandle(read);
    ADD_FAILURE() << "cannot start " << path_text(exe);
    return run;
  }
  char buffer[4096];
  DWORD got = 0;
  // The pipe is drained before waiting on the process, so a child that fills the pipe buffer
  // cannot stall while the test waits for it to exit.
  while (::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    run.out.append(buffer, got);
  }
  ::CloseHandle(read);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &run.exit_code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return run;
}

// Polls for at most 300 × 50 ms = 15 s for the file the fake terminal writes, then reads it
// whether or not it appeared.
std::string wait_for(const fs::path& file) {
  for (int i = 0; i < 300 && !fs::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return testing::read_text(file);
}

TEST(InvokeLaunch, NamesBeyondAsciiAndSemicolonsReachTheRunAndWindowsTerminalWhole) {
  TempDir tmp;
  // The home and the working directory both hold ';' and a blank, so quoting and Windows Terminal
  // escaping are exercised at once.
  const fs::path home = tmp.path() / "a;b home";
  const fs::path work = home / "my work;1";
  fs::create_directories(work);
  const fs::path skill = home / ".claude" / "skills" / path_from_text("intl-ü");
  write_file(skill / "SKILL.md", "---\nname: intl\ndescription: Names beyond ASCII.\n---\n");
  write_file(skill / path_from_text("ñ.txt"), "n");
  write_file(skill / path_from_text("sub-é") / "x.txt", "x");
  write_file(skill / path_from_text("日本.md"), "j");
  // PATH cannot hold a folder whose name holds its own separator.
  const fs::path bin = tmp.path() / "bin";
  // PATH holds only this folder, so the launch must find the recorder in place of a real wt.exe.
  testing::write_fake_terminal(bin);
  ScopedEnv profile("USERPROFILE", path_text(home));
  ScopedEnv path("PATH", path_text(bin));

  const json loadout = {
      {"id", "intl"},
      {"name", "Intl"},
      {"note", ""},
      {"agent", "claude"},
      {"workdir", path_text(work)},
      {"skills",
       json::array({{{"name", "intl"}, {"scope", "personal"}, {"plugin", nullptr}, {"path", ""}}})},
      {"mcps", json::array()},
      {"model", nullptr},
      {"effort", nullptr},
      {"prompt", nullptr},
      {"skipPerms", false},
      {"builtin", false}};
  // The loadout must be saved first, because launch_agent looks it up by its id "intl".
  const InvokeRun saved = run_invoke({"save_profile", json{{"profile", loadout}}.dump()});
  ASSERT_EQ(saved.exit_code, 0u) << saved.out;
  const InvokeRun launched =
      run_invoke({"launch_agent", R"({"id":"intl","workdirOverride":null,"confirmed":false})"});
  ASSERT_EQ(launched.exit_code, 0u) << launched.out;
  // Standard output is in text mode there: lines end in CR LF.
  EXPECT_EQ(launched.out, json("claude launched in " + path_text(work)).dump() + "\r\n");

  std::vector<fs::path> runs;
  // Each launch makes one run folder under .morvane\launch, so exactly one is expected here.
  for (const auto& entry : fs::directory_iterator(home / ".morvane" / "launch")) {
    runs.push_back(entry.path());
  }
  ASSERT_EQ(runs.size(), 1u);
  const fs::path copy = runs[0] / "skills-root" / ".claude" / "skills" / path_from_text("intl-ü");
  // The copied skill must keep every non-ASCII file and folder name of the source tree.
  EXPECT_EQ(testing::relative_tree(copy), testing::relative_tree(skill));
  EXPECT_EQ(testing::read_text(copy / path_from_text("日本.md")), "j");

  const std::string recorded = wait_for(bin / "started.txt");
  const std::string script = path_text(runs[0] / "runtime" / "launcher.ps1");
  // Only the first recorded line is compared, which is the recorded wt.exe command line.
  const std::string wt_line = recorded.substr(0, recorded.find('\n'));
  const auto wt_args = platform::windows::windows_terminal_args(path_text(work), script);
  EXPECT_EQ(wt_line, platform::windows::command_line("wt.exe", wt_args));
  // Windows Terminal reads ';' as a separator between its commands, so the -d argument must carry
  // each ';' escaped as "\;".
  EXPECT_NE(wt_line.find("-d \"" + path_text(tmp.path()) + "\\a\\;b home\\my work\\;1\" -- "),
            std::string::npos)
      << wt_line;
  EXPECT_NE(wt_line.find(" -File \"" + path_text(tmp.path()) + "\\a\\;b home\\.morvane\\"),
            std::string::npos)
      << wt_line;
}

}  // namespace
}  // namespace morvane
