/*
 * Drives the pure Windows rules with synthetic inputs and checks each result against a table of
 * cases. Entry cases combine attribute bits and tags to cover surrogate detection, descent and
 * removal kind together. Time cases straddle the Unix epoch. Quoting cases compare exact text and,
 * for PowerShell, also a round trip through testing::powershell51_command_line and
 * testing::parse_command_line. Path cases cover both accepted absolute forms and the refused ones,
 * and the terminal cases check whole command lines after escaping and quoting.
 */
#include "platform/windows_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/windows_command_line.h"

namespace morvane::platform::windows {
namespace {

// One entry and the answers expected from is_name_surrogate, is_real_directory and removal_of;
// `what` labels a failure.
struct EntryCase {
  const char* what;
  EntryAttributes entry;
  bool surrogate;
  bool real_directory;
  Removal removal;
};

constexpr std::uint32_t kDir = kAttributeDirectory;
constexpr std::uint32_t kReparse = kAttributeReparsePoint;
constexpr std::uint32_t kDedup = 0x80000013;  // IO_REPARSE_TAG_DEDUP: not a name surrogate

// The last two rows pin down edges. A directory with a non-surrogate tag is descended yet removed
// as a link, because the reparse attribute is set. A tag without the reparse attribute counts for
// nothing.
const EntryCase kEntries[] = {
    {"plain file", {0x20, 0}, false, false, Removal::kFile},
    {"directory", {kDir, 0}, false, true, Removal::kTree},
    {"junction", {kDir | kReparse, kTagMountPoint}, true, false, Removal::kDirectoryLink},
    {"directory symlink", {kDir | kReparse, kTagSymlink}, true, false, Removal::kDirectoryLink},
    {"file symlink", {kReparse, kTagSymlink}, true, false, Removal::kFile},
    {"deduplicated file", {kReparse, kDedup}, false, false, Removal::kFile},
    {"directory with a non-surrogate tag",
     {kDir | kReparse, kDedup},
     false,
     true,
     Removal::kDirectoryLink},
    {"tag without the reparse attribute", {kDir, kTagSymlink}, false, true, Removal::kTree},
};

TEST(Win32Rules, ReparsePointsAndDirectories) {
  for (const EntryCase& c : kEntries) {
    EXPECT_EQ(is_name_surrogate(c.entry), c.surrogate) << c.what;
    EXPECT_EQ(is_real_directory(c.entry), c.real_directory) << c.what;
    EXPECT_EQ(removal_of(c.entry), c.removal) << c.what;
  }
}

TEST(Win32Rules, FileTimesAroundTheUnixEpoch) {
  constexpr std::uint64_t kEpoch = 116'444'736'000'000'000;
  struct Case {
    std::uint64_t ticks;
    std::int64_t seconds;
    std::uint32_t nanoseconds;
  };
  // Example: kEpoch + 15,000,001 ticks is 1 s and 5,000,001 ticks after 1970, so 500,000,100 ns.
  // Zero ticks divides exactly to -11,644,473,600 s.
  const Case cases[] = {
      {kEpoch, 0, 0},
      {kEpoch + 15'000'001, 1, 500'000'100},
      {kEpoch - 1, -1, 999'999'900},  // 100 ns before 1970
      {kEpoch - 10'000'000, -1, 0},
      {0, -11'644'473'600, 0},  // 1601-01-01
  };
  for (const Case& c : cases) {
    const FileTime t = file_time_from_ticks(c.ticks);
    EXPECT_EQ(t.seconds, c.seconds) << c.ticks;
    EXPECT_EQ(t.nanoseconds, c.nanoseconds) << c.ticks;
  }
  // Each tick is 100 ns: 17 ticks give 1700, and one tick before 1970 gives -100.
  EXPECT_EQ(unix_ns_from_ticks(kEpoch + 17), 1700);
  EXPECT_EQ(unix_ns_from_ticks(kEpoch - 1), -100);
}

TEST(Win32Rules, StandardQuotingKeepsEveryArgumentWhole) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"tab\there", "\"tab\there\""},
      {"-NoProfile", "-NoProfile"},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_argument(c.arg), c.quoted) << c.arg;

  // The empty last argument must come out as a quoted pair, or the parser would see one argument
  // fewer.
  const std::vector<std::string> args = {"-d", "C:\\Users\\A B", "--", ""};
  EXPECT_EQ(command_line("wt.exe", args), "wt.exe -d \"C:\\Users\\A B\" -- \"\"");
}

// Windows PowerShell 5.1 neither escapes a quote nor doubles a trailing
// backslash, and drops an empty argument: each text must reach the program
// through the command line 5.1 builds and the program's own parser whole.
TEST(Win32Rules, PowerShellNativeArgumentsReachTheProgramWhole) {
  struct Case {
    const char* arg;
    const char* form;  // nullptr: only the round trip is checked
  };
  // Every expected form is quoted, even a plain option, with a quote escaped as backslash-quote
  // and a trailing backslash doubled.
  const Case cases[] = {
      {R"({"disableBundledSkills":true})", R"("{\"disableBundledSkills\":true}")"},
      {R"(say "hi there")", R"("say \"hi there\"")"},
      {R"(C:\dir\)", R"("C:\dir\\")"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {"", R"("")"},
      {"M\u00fcller Jos\u00e9 \u0412\u0430\u0434\u0438\u043c \u65e5\u672c", nullptr},
      {"--setting-sources", R"("--setting-sources")"},
      {"-foo:bar", nullptr},
      {"line one\nline two\r\n", nullptr},
      {"no\u00a0break\\", nullptr},  // white space to 5.1 only, then a backslash
      {"\"", nullptr},
      {"\\\\\"\\", nullptr},
      {"tab\tand  two", nullptr},
  };
  // Every case, with or without an expected form, goes through the line built by
  // testing::powershell51_command_line and back through testing::parse_command_line. The result
  // must be the program and the original text.
  for (const Case& c : cases) {
    const std::string form = powershell_native_argument(c.arg);
    if (c.form != nullptr) {
      EXPECT_EQ(form, c.form) << c.arg;
    }
    const std::vector<std::string> values = {form};
    const std::vector<std::string> got = testing::parse_command_line(
        testing::powershell51_command_line("C:\\Program Files\\x\\claude.exe", values));
    EXPECT_EQ(got, (std::vector<std::string>{"C:\\Program Files\\x\\claude.exe", c.arg})) << c.arg;
  }
}

TEST(Win32Rules, SearchPathDirectoriesInOrder) {
  EXPECT_EQ(search_path_dirs(L"C:\\a;;\"C:\\b c\";C:\\d\\;"),
            (std::vector<std::wstring>{L"C:\\a", L"C:\\b c", L"C:\\d\\"}));
  // An empty value is visited once as an empty piece and yields nothing.
  EXPECT_TRUE(search_path_dirs(L"").empty());
}

// The full form of an absolute path from its text: nothing is renamed, so
// a name the system's own step would change stays as the listing gave it.
TEST(Win32Rules, LexicalFullPathsRenameNothing) {
  struct Case {
    const wchar_t* path;
    const wchar_t* full;  // nullptr: not an absolute path
  };
  // The first three rows keep names the system's own step would rename. The c:/a//b/./c/ row shows
  // separators turned into backslashes, empty and "." parts dropped, the letter's case kept and
  // the trailing separator restored.
  const Case cases[] = {
      {L"C:\\skill\\notes.", L"C:\\skill\\notes."},
      {L"C:\\skill\\trail ", L"C:\\skill\\trail "},
      {L"C:\\skill\\CON", L"C:\\skill\\CON"},
      {L"c:/a//b/./c/", L"c:\\a\\b\\c\\"},
      {L"C:\\a\\..\\..\\b", L"C:\\b"},
      {L"C:\\", L"C:\\"},
      {L"C:\\a\\..", L"C:\\"},
      {L"\\\\srv\\share\\x\\..\\y.", L"\\\\srv\\share\\y."},
      {L"//srv/share", L"\\\\srv\\share"},
      {L"\\\\srv\\share\\", L"\\\\srv\\share\\"},
      {L"\\\\srv", nullptr},
      {L"\\\\?\\C:\\x", nullptr},
      {L"\\\\.\\CON", nullptr},
      {L"relative\\x", nullptr},
      {L"C:drive-relative", nullptr},
      {L"\\rooted", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    const auto full = lexical_full_path(c.path);
    if (c.full == nullptr) {
      EXPECT_EQ(full, std::nullopt) << std::wstring(c.path).size();
    } else {
      EXPECT_EQ(full, std::optional<std::wstring>(c.full)) << std::wstring(c.path).size();
    }
  }
}

TEST(Win32Rules, ExtendedLengthFormsOfFullPaths) {
  struct Case {
    const wchar_t* full;
    const wchar_t* extended;
  };
  // \\?\UNC\server\share starts with \\?\, so it is returned whole rather than given a second UNC
  // prefix.
  const Case cases[] = {
      {L"C:\\Users\\a b\\x", L"\\\\?\\C:\\Users\\a b\\x"},
      {L"d:\\", L"\\\\?\\d:\\"},
      {L"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
      {L"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
      {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
      {L"\\\\.\\CON", L"\\\\.\\CON"},
      {L"relative\\x", L"relative\\x"},
      {L"C:drive-relative", L"C:drive-relative"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extended_length_form(c.full), c.extended) << std::wstring(c.full).size();
  }
}

// What Windows Terminal receives is read twice: once by the standard
// command-line parsing, then by its own split at ';'. The recorded line is
// the one CreateProcess gets.
TEST(Win32Rules, WindowsTerminalGetsEverySemicolonEscaped) {
  struct Case {
    const char* workdir;
    const char* line;  // the command line after "wt.exe "
  };
  // The PowerShell part that follows the working directory in every expected line.
  const std::string tail = " -- powershell -NoProfile -ExecutionPolicy Bypass -NoExit -File ";
  // C:\my work;1 becomes C:\my work\;1 and is then quoted for its blank. Its backslash precedes
  // ';', not a quote, so it is not doubled.
  const Case cases[] = {
      {"C:\\work\\app", "-d C:\\work\\app"},
      {"C:\\a;b", "-d C:\\a\\;b"},
      {"C:\\a;;b;", "-d C:\\a\\;\\;b\\;"},
      {"C:\\a\\;b", "-d C:\\a\\\\;b"},  // a backslash before ';' stays a backslash
      {"C:\\my work;1", "-d \"C:\\my work\\;1\""},
      {"C:\\my work\\", "-d \"C:\\my work\\\\\""},  // the trailing backslash stays one
      {"C:\\dir\\", "-d C:\\dir\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_line("wt.exe", windows_terminal_args(c.workdir, "C:\\s.ps1")),
              "wt.exe " + std::string(c.line) + tail + "C:\\s.ps1")
        << c.workdir;
  }
  // The script path is escaped as well, here checked before any quoting.
  EXPECT_EQ(windows_terminal_args("C:\\w", "C:\\Users\\a;b\\launcher.ps1").back(),
            "C:\\Users\\a\\;b\\launcher.ps1");
  // With a blank the escaped script is quoted too, and its ';' keeps the backslash inside the
  // quotes.
  EXPECT_EQ(command_line("wt.exe", windows_terminal_args("C:\\w", "C:\\Users\\a b;c\\l.ps1")),
            "wt.exe -d C:\\w" + tail + "\"C:\\Users\\a b\\;c\\l.ps1\"");
}

TEST(Win32Rules, PowerShellGetsTheScriptAsItStands) {
  // Unlike the terminal route, neither the ';' nor the blank is touched here.
  EXPECT_EQ(powershell_args("C:\\Users\\a;b c\\launcher.ps1"),
            (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-NoExit",
                                      "-File", "C:\\Users\\a;b c\\launcher.ps1"}));
}

}  // namespace
}  // namespace morvane::platform::windows
