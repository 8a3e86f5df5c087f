// The Windows layer on a real Windows file system (or Wine's): listing,
// status, reading, removal, the environment, the clock, the claude runner
// through cmd and the launch terminal with stand-ins for Windows Terminal
// and PowerShell that record how they were started.
#include <windows.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/regular_file.h"
#include "platform/remove_tree.h"
#include "platform/replace_file.h"
#include "platform/spawn.h"
#include "platform/terminal.h"
#include "platform/win32/wide.h"
#include "platform/windows_rules.h"
#include "testing/directory_entries.h"
#include "testing/temp_home.h"
#include "testing/windows_command_line.h"

namespace morvane::platform {
namespace {

using morvane::testing::entries_of;
using morvane::testing::read_text;
using morvane::testing::ScopedEnv;
using morvane::testing::TempDir;
using morvane::testing::write_file;
namespace fs = std::filesystem;

// The tree holds a file, a subdirectory with one file inside it, and a file with a non-ASCII name,
// so the top-level listing must show exactly three entries, each with its own size, time and kind.
TEST(Win32Files, ListingGivesEachEntrysOwnData) {
  TempDir tmp;
  write_file(tmp / "file.txt", "12345");
  write_file(tmp / "sub" / "inner", "");
  write_file(tmp.path() / fs::path(L"\u00E9t\u00E9.md"), "x");
  testing::set_mtime(tmp / "file.txt", -86400);  // before 1970

  auto dir = Directory::open(tmp.path());
  ASSERT_TRUE(dir);
  auto e = entries_of(*dir);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_TRUE(e.contains("\xC3\xA9t\xC3\xA9.md")) << "names arrive as UTF-8";
  EXPECT_EQ(e["file.txt"].size, 5u);
  // The time from one day before the epoch must come back as a negative second count, not clamped
  // or wrapped.
  EXPECT_EQ(e["file.txt"].modified.seconds, -86400);
  EXPECT_FALSE(e["file.txt"].is_directory);
  EXPECT_TRUE(e["sub"].is_directory);
  EXPECT_FALSE(e["sub"].is_link);
  EXPECT_EQ(e["\xC3\xA9t\xC3\xA9.md"].size, 1u);
  // Listing the same Directory again must start over rather than continue an exhausted
  // enumeration.
  EXPECT_EQ(entries_of(*dir).size(), 3u) << "a second listing sees the same";
  EXPECT_TRUE(dir->open_child("sub"));
  // open_child succeeds only for a directory; a regular file and a missing name both fail, as
  // Directory::open does for the same paths below.
  EXPECT_FALSE(dir->open_child("file.txt"));
  EXPECT_FALSE(dir->open_child("none"));
  EXPECT_FALSE(Directory::open(tmp / "file.txt"));
  EXPECT_FALSE(Directory::open(tmp / "none"));
}

// The system reads a path only up to a NUL character; such a path must not
// reach the file that its first part names.
TEST(Win32Files, PathsWithANulNameNothing) {
  TempDir tmp;
  write_file(tmp / "d" / "f", "x");
  // Built with an explicit length of 3 so the NUL stays inside the name; cut at the NUL, it would
  // name the existing directory d.
  const fs::path dir_nul = tmp.path() / fs::path(std::wstring(L"d\0x", 3));
  // Likewise, cut at the NUL this would name the existing file d\f.
  const fs::path file_nul = tmp.path() / "d" / fs::path(std::wstring(L"f\0", 2));
  EXPECT_FALSE(Directory::open(dir_nul));
  EXPECT_EQ(file_kind(dir_nul), FileKind::kMissing);
  EXPECT_EQ(file_kind(file_nul), FileKind::kMissing);
  // The error is the invalid-name message rather than file-not-found, which sets a refused name
  // apart from a name that was looked up and not found.
  EXPECT_EQ(read_regular_file(file_nul, 10).error(), error_text(ERROR_INVALID_NAME));
  const auto dir = Directory::open(tmp.path());
  ASSERT_TRUE(dir);
  // The std::string length keeps the NUL, so this must not open the subdirectory d.
  EXPECT_FALSE(dir->open_child(std::string("d\0", 2)));
}

TEST(Win32Files, StatusReadingWritingAndErrors) {
  TempDir tmp;
  write_file(tmp / "f", "abc");
  EXPECT_EQ(file_kind(tmp / "f"), FileKind::kRegular);
  EXPECT_EQ(file_kind(tmp.path()), FileKind::kDirectory);
  EXPECT_EQ(file_kind(tmp / "none"), FileKind::kMissing);
  EXPECT_EQ(read_regular_file(tmp / "f", 10).value(), "abc");
  // Errors are compared as text, so a missing file must give exactly the system's file-not-found
  // message.
  EXPECT_EQ(read_regular_file(tmp / "none", 10).error(), error_text(ERROR_FILE_NOT_FOUND));

  auto status = item_status(tmp / "f");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->size, 3u);
  EXPECT_FALSE(status->is_directory);
  EXPECT_FALSE(status->is_link);
  EXPECT_TRUE(item_status(tmp.path())->is_directory);

  ASSERT_TRUE(make_directories(tmp / "a" / "b" / "c"));
  // Creating a chain that already exists succeeds; a path through a regular file fails.
  EXPECT_TRUE(make_directories(tmp / "a" / "b"));
  EXPECT_FALSE(make_directories(tmp / "f" / "x"));

  // Written as raw bytes: a script keeps its line feeds and gets no mark.
  ASSERT_TRUE(write_whole_file(tmp / "a" / "s.ps1", "one\ntwo\n", FileMode::kPrivateExecutable));
  EXPECT_EQ(read_text(tmp / "a" / "s.ps1"), "one\ntwo\n");
  ASSERT_TRUE(copy_regular_file(tmp / "a" / "s.ps1", tmp / "copy"));
  EXPECT_EQ(read_text(tmp / "copy"), "one\ntwo\n");
  // Only regular files are copied; a directory source fails.
  EXPECT_FALSE(copy_regular_file(tmp / "a", tmp / "dir-copy"));

  ASSERT_TRUE(replace_file(tmp / "f", "new"));
  EXPECT_EQ(read_text(tmp / "f"), "new");
  // replace_file creates no folders, so a target in a missing folder fails.
  EXPECT_FALSE(replace_file(tmp / "no" / "f", "x"));

  auto names = list_names(tmp / "a");
  ASSERT_TRUE(names);
  std::vector<std::string> got;
  for (const auto& n : *names) got.push_back(path_text(n.value()));
  // Compared in order, so list_names must yield the subdirectory before the script here.
  EXPECT_EQ(got, (std::vector<std::string>{"b", "s.ps1"}));
  EXPECT_FALSE(list_names(tmp / "f"));
}

TEST(Win32Files, RemoveTreeTakesEverythingAndReportsAMissingTop) {
  TempDir tmp;
  write_file(tmp / "tree" / "a" / "deep" / "x", "1");
  write_file(tmp / "tree" / "ro", "2");
  ::SetFileAttributesW((tmp / "tree" / "ro").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(remove_tree(tmp / "tree"));
  EXPECT_FALSE(fs::exists(tmp / "tree"));
  // Once the top is gone, own_status fails, so a second removal reports file-not-found instead of
  // succeeding silently.
  EXPECT_EQ(remove_tree(tmp / "tree").error(), error_text(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Env, ReadsWideValuesStrictly) {
  ScopedEnv plain("MORVANE_TEST_VALUE", "C:\\Users\\\xC3\xA9l\xC3\xA8ve");
  EXPECT_EQ(env_text("MORVANE_TEST_VALUE"), "C:\\Users\\\xC3\xA9l\xC3\xA8ve");
  ::SetEnvironmentVariableW(L"MORVANE_TEST_VALUE", L"bad\xD800surrogate");
  EXPECT_EQ(env_text("MORVANE_TEST_VALUE"), std::nullopt) << "an unpaired surrogate is not set";
  ScopedEnv empty("MORVANE_TEST_EMPTY", "");
  // An empty variable reads as "", which differs from an unset one that reads as nullopt.
  EXPECT_EQ(env_text("MORVANE_TEST_EMPTY"), "");
  ScopedEnv unset("MORVANE_TEST_UNSET", std::nullopt);
  EXPECT_EQ(env_text("MORVANE_TEST_UNSET"), std::nullopt);
  // A 1000-character value checks that reading does not stop at a small fixed buffer.
  const std::string long_value(1000, 'v');
  ScopedEnv long_one("MORVANE_TEST_LONG", long_value);
  EXPECT_EQ(env_text("MORVANE_TEST_LONG"), long_value);
  EXPECT_EQ(process_id(), ::GetCurrentProcessId());
}

TEST(Win32Clock, HundredNanosecondTicks) {
  const std::int64_t now = unix_now_ns();
  // The system clock counts in 100 ns ticks, so every nanosecond value must be a multiple of 100.
  EXPECT_EQ(now % 100, 0);
  EXPECT_GT(now, 1'700'000'000'000'000'000);
}

// An unpaired high surrogate in a path becomes the UTF-8 replacement character, while a valid pair
// converts to one four-byte sequence.
TEST(Win32Paths, LonelySurrogatesBecomeReplacements) {
  EXPECT_EQ(path_text(fs::path(L"C:\\a\xD800"
                               L"b")),
            "C:\\a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(path_text(fs::path(L"\xD83D\xDE00")), "\xF0\x9F\x98\x80");
}

// The runner goes through cmd, which finds the tool by its own search.
TEST(Win32Process, RunsToolsThroughTheCommandInterpreter) {
  TempDir tmp;
  // A .cmd script, not an .exe, so the bare name "claude" resolves only through cmd's own lookup
  // of extensions such as .cmd.
  write_file(tmp / "bin" / "claude.cmd",
             "@echo off\r\necho version %1 %2\r\necho to stderr 1>&2\r\n");
  const auto path = env_text("PATH").value_or("");
  // Prepended so this folder is searched before any real installation.
  ScopedEnv on_path("PATH", path_text(tmp / "bin") + ";" + path);
  const std::vector<std::string> args = {"--version", "x"};
  const auto out = capture_tool_output("claude", args);
  ASSERT_TRUE(out);
  // Only standard output is captured: the line written to standard error is absent, and the batch
  // file's CRLF ending is kept.
  EXPECT_EQ(*out, "version --version x\r\n");

  // Missing tool: cmd complains on standard error, which is dropped.
  const auto missing = capture_tool_output("morvane-no-such-tool", args);
  ASSERT_TRUE(missing);
  // A tool that cannot be found is not an error here: the capture succeeds with empty output.
  EXPECT_EQ(*missing, "");
}

// Standard input is the null device, and standard error is drained while
// standard output is read, so a child that fills the error pipe never stalls.
TEST(Win32Process, NullInputAndBothPipesDrained) {
  TempDir tmp;
  // set /p reads one line from standard input; with the null device it reads nothing and line
  // stays empty. The 2000 error lines are enough to fill an undrained pipe.
  write_file(tmp / "bin" / "claude.cmd",
             "@echo off\r\nset /p line=\r\n"
             "for /L %%i in (1,1,2000) do echo error line %%i 1>&2\r\n"
             "echo done [%line%]\r\n");
  const auto path = env_text("PATH").value_or("");
  ScopedEnv on_path("PATH", path_text(tmp / "bin") + ";" + path);
  const auto out = capture_tool_output("claude", {});
  ASSERT_TRUE(out);
  // "done" shows that error output never blocked the child, and the empty brackets show that input
  // was empty.
  EXPECT_EQ(*out, "done []\r\n");
}

// Stand-ins for wt.exe and powershell.exe: each writes its command line and
// working directory to started.txt beside itself.
void make_recorder(const fs::path& exe) {
  // Built beside the test program.
  wchar_t test_exe[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, test_exe, MAX_PATH);
  // The recorder program is expected in the same folder as the test program.
  const fs::path self =
      fs::path(std::wstring(test_exe, n)).parent_path() / "morvane_test_recorder.exe";
  fs::create_directories(exe.parent_path());
  // Copied under the target name so a search for wt.exe or powershell.exe finds it; overwriting
  // lets a path be reused.
  fs::copy_file(self, exe, fs::copy_options::overwrite_existing);
}

std::string wait_for(const fs::path& file) {
  // Polls up to 200 times at 50 ms, about ten seconds, for the detached child to create its file.
  for (int i = 0; i < 200 && !fs::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A short extra wait gives the recorder time to finish writing after the file first appears.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return read_text(file);
}

TEST(Win32Terminal, WindowsTerminalFirstThenPowerShellInAConsole) {
  EXPECT_EQ(launcher_script_kind(), ScriptKind::kPowerShell);
  EXPECT_EQ(launcher_script_name(), "launcher.ps1");
  TempDir tmp;
  // Windows Terminal reads a bare ';' as the start of a new command: it gets
  // each one escaped, PowerShell gets the texts as they are.
  const fs::path work = tmp / "my work;1";
  fs::create_directories(work);
  const fs::path script = tmp / "run;x" / "launcher.ps1";
  const auto path = env_text("PATH").value_or("");

  // Both names in one folder: wt.exe starts successfully, so open_terminal returns before trying
  // PowerShell and only wt's recorder writes.
  make_recorder(tmp / "both" / "wt.exe");
  make_recorder(tmp / "both" / "powershell.exe");
  {
    ScopedEnv on_path("PATH", path_text(tmp / "both") + ";" + path);
    // The child is started inside this scope, so restoring PATH afterwards cannot change what was
    // found.
    ASSERT_TRUE(open_terminal(script, work, path_text(work)));
  }
  const std::string wt = wait_for(tmp / "both" / "started.txt");
  const std::string base = path_text(tmp.path());
  // Each ';' in the directory and script paths gains a backslash in front; wt takes the directory
  // with -d and the command to run after --.
  const std::vector<std::string> wt_args = {"-d",         base + "\\my work\\;1",
                                            "--",         "powershell",
                                            "-NoProfile", "-ExecutionPolicy",
                                            "Bypass",     "-NoExit",
                                            "-File",      base + "\\run\\;x\\launcher.ps1"};
  // Only the first line, the command line, is compared, since wt is started with no working
  // directory of its own.
  EXPECT_EQ(wt.substr(0, wt.find('\n')), windows::command_line("wt.exe", wt_args));

  // With no wt.exe on the path the first start fails, so open_terminal falls back to PowerShell in
  // a new console whose current directory is work.
  make_recorder(tmp / "shell-only" / "powershell.exe");
  {
    ScopedEnv on_path("PATH", path_text(tmp / "shell-only") + ";" + path);
    ASSERT_TRUE(open_terminal(script, work, path_text(work)));
  }
  const std::string ps = wait_for(tmp / "shell-only" / "started.txt");
  const std::vector<std::string> ps_args = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-NoExit",
                                            "-File",      path_text(script)};
  // The script path reaches PowerShell without escaping, and the recorder's second line must be
  // the work directory.
  EXPECT_EQ(ps, windows::command_line("powershell", ps_args) + "\n" + path_text(work) + "\n")
      << "a new console in the working directory";

  // With PATH naming only a folder that does not exist, both starts fail; the error returned comes
  // from the PowerShell attempt, since the Windows Terminal failure is dropped.
  ScopedEnv nothing("PATH", path_text(tmp / "empty"));
  const auto failed = open_terminal(script, work, path_text(work));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), error_text(ERROR_FILE_NOT_FOUND));
}

// A program started from a folder that holds a wt.exe (a project, a
// download folder) gets the one on the search path, never that one.
TEST(Win32Terminal, NeverRunsATerminalFromTheCurrentDirectory) {
  TempDir tmp;
  const fs::path work = tmp / "work";
  fs::create_directories(work);
  make_recorder(tmp / "cwd" / "wt.exe");
  make_recorder(tmp / "cwd" / "powershell.exe");
  make_recorder(tmp / "bin" / "powershell.exe");
  const auto path = env_text("PATH").value_or("");
  {
    // The current directory holds recorders for both names, which must never run.
    morvane::testing::ScopedCwd cwd(tmp / "cwd");
    ScopedEnv on_path("PATH", path_text(tmp / "bin") + ";" + path);
    // find_program does not search the current directory, and no wt.exe is found anywhere else.
    EXPECT_EQ(find_program("wt.exe"), std::nullopt);
    // Succeeds through the PowerShell recorder in bin, which PATH lists.
    ASSERT_TRUE(open_terminal(work / "launcher.ps1", work, path_text(work)));
  }
  const std::string started = wait_for(tmp / "bin" / "started.txt");
  // The bin recorder ran, and its command line starts with the name as given.
  EXPECT_TRUE(started.starts_with("powershell ")) << started;
  EXPECT_FALSE(fs::exists(tmp / "cwd" / "started.txt")) << "the planted program ran";
}

std::vector<std::string> system_parse(const std::string& line) {
  int count = 0;
  // The system's own argument splitter; each result is narrowed lossily so even a malformed
  // argument still compares.
  wchar_t** wide = ::CommandLineToArgvW(win32::widen(line).c_str(), &count);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(win32::narrow_lossy(wide[i]));
  ::LocalFree(wide);
  return args;
}

// The model of the command-line parser the tests on every system use reads
// what the system's own reads, for every form a launch writes.
TEST(Win32CommandLine, TheParserModelReadsWhatTheSystemReads) {
  // The texts cover quotes, trailing backslashes, an empty string, non-ASCII letters, cmd
  // metacharacters, a newline and runs of backslashes before a quote.
  const std::vector<std::string> texts = {R"({"disableBundledSkills":true})",
                                          "say \"hi there\"",
                                          "C:\\dir\\",
                                          "C:\\my dir\\",
                                          "a\\\"b",
                                          "",
                                          "M\u00fcller \u0412\u0430\u0434\u0438\u043c",
                                          "A&B",
                                          "%PATH%",
                                          "\"x\" & y",
                                          "^",
                                          "line\nnext",
                                          "\\\\\"\\"};
  for (const std::string& text : texts) {
    // Each text is prepared for a PowerShell 5.1 native call, and the test-side model builds the
    // line that such a call would pass to the program.
    const std::vector<std::string> values = {windows::powershell_native_argument(text), "tail"};
    const std::string line =
        morvane::testing::powershell51_command_line("C:\\x y\\claude.exe", values);
    EXPECT_EQ(system_parse(line), morvane::testing::parse_command_line(line)) << line;
    // Beyond agreeing with the model, the system must read the original text back unchanged
    // between the program path and "tail".
    EXPECT_EQ(system_parse(line), (std::vector<std::string>{"C:\\x y\\claude.exe", text, "tail"}))
        << line;
    const std::vector<std::string> plain = {text, "tail"};
    const std::string standard = windows::command_line("claude.exe", plain);
    // The standard quoting is checked only against the model here, not against the original text.
    EXPECT_EQ(system_parse(standard), morvane::testing::parse_command_line(standard)) << standard;
  }
}

}  // namespace
}  // namespace morvane::platform
