// The script's own call form run under Windows: PowerShell cannot run here,
// so each test builds the command line Windows PowerShell 5.1 builds when
// the script calls the agent with its array, starts a stand-in program with
// it and reads the arguments back with the system's parser.
#include <windows.h>  // before shellapi.h, which needs it
#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launch/agent_args.h"
#include "launch/launch_agent.h"
#include "launch/launch_script.h"
#include "platform/path_text.h"
#include "platform/win32/wide.h"
#include "testing/host.h"
#include "testing/powershell_script.h"
#include "testing/temp_home.h"
#include "testing/windows_command_line.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using Args = std::vector<std::string>;

fs::path test_dir() {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(std::wstring(self, n)).parent_path();
}

std::string wait_for(const fs::path& file) {
  for (int i = 0; i < 400 && !fs::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return testing::read_text(file);
}

// Starts `program` (a copy of the test recorder) with `line` as its whole
// command line and answers the arguments the system's parser reads from
// the line it received.
Args run_recorder(const fs::path& program, const std::string& line) {
  const fs::path record = program.parent_path() / "started.txt";
  fs::remove(record);
  std::wstring wide = platform::win32::widen(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  EXPECT_TRUE(::CreateProcessW(program.c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // The record is the command line, a line feed, the working directory and
  // a line feed; the command line may hold line feeds of its own.
  std::string text = wait_for(record);
  text.pop_back();
  const std::string received = text.substr(0, text.rfind('\n'));
  EXPECT_EQ(received, line);
  int count = 0;
  wchar_t** parsed = ::CommandLineToArgvW(platform::win32::widen(received).c_str(), &count);
  Args args;
  for (int i = 0; i < count; ++i) args.push_back(platform::win32::narrow_lossy(parsed[i]));
  ::LocalFree(parsed);
  return args;
}

TEST(PowerShellCall, ClaudeGetsEveryArgumentWhole) {
  testing::TempDir tmp;
  const fs::path claude = tmp / "bin" / "claude.exe";
  fs::create_directories(claude.parent_path());
  fs::copy_file(test_dir() / "morvane_test_recorder.exe", claude);
  Loadout loadout;
  loadout.agent = "claude";
  loadout.model = "opus";
  loadout.prompt = "say \"hi there\" to C:\\dir\\ and a\\\"b \u2014 M\u00fcller\nthen stop";
  const Args args =
      claude_args(loadout, "C:\\Users\\M\u00fcller\\.morvane\\launch\\1-2\\skills-root",
                  "C:\\Users\\M\u00fcller\\.morvane\\launch\\1-2\\runtime\\settings.json",
                  "C:\\Users\\M\u00fcller\\.morvane\\launch\\1-2\\runtime\\mcp.json");
  const std::string script = build_launch_script("claude.exe", args, "C:\\w", true);
  const Args values = testing::argument_values(script);
  Args expected = {path_text(claude)};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(run_recorder(claude, testing::powershell51_command_line(path_text(claude), values)),
            expected);
}

// npm's codex.cmd would run through cmd.exe, which reads "A&B" as two
// commands and expands %PATH%: the launch runs node on the entry script.
TEST(PowerShellCall, CodexRunsAsNodeOnItsEntryScript) {
  testing::TempHome home;
  testing::TempDir work;
  const fs::path bin = home / "bin";
  testing::write_fake_terminal(bin);
  testing::ScopedEnv path("PATH", path_text(bin));
  Loadout loadout;
  loadout.id = "c";
  loadout.name = "C";
  loadout.agent = "codex";
  loadout.workdir = path_text(work.path());
  loadout.prompt = "A&B %PATH% \"x\" & y ^ | <in >out\r\nnext line";
  ASSERT_TRUE(launch_agent(loadout, std::nullopt, true));
  wait_for(bin / "started.txt");  // the terminal's record

  fs::path run;
  for (const auto& entry : fs::directory_iterator(home / ".morvane" / "launch")) run = entry.path();
  const std::string script = testing::read_text(run / "runtime" / "launcher.ps1");
  const fs::path node = bin / "node.exe";
  const fs::path entry = bin / "node_modules" / "@openai" / "codex" / "bin" / "codex.js";
  EXPECT_NE(script.find("\n& " + ps_quote(path_text(node)) + " @cmdArgs\n"), std::string::npos)
      << script;
  const Args values = testing::argument_values(script);
  const Args got = run_recorder(node, testing::powershell51_command_line(path_text(node), values));
  EXPECT_EQ(got, (Args{path_text(node), path_text(entry), "exec", "--skip-git-repo-check", "-C",
                       path_text(work.path()), "--", *loadout.prompt}));
}

}  // namespace
}  // namespace morvane
