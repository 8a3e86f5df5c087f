// launcher.ps1 as Windows PowerShell 5.1 reads and runs it, checked on every
// system against models of 5.1's native call and of the command-line parser
// (the Windows run checks the parser model against the system's own).
#include "testing/powershell_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/agent_args.h"
#include "launch/launch_script.h"
#include "testing/windows_command_line.h"

namespace morvane {
namespace {

using Args = std::vector<std::string>;
using testing::argument_values;

// Texts that break a naive command line: quotes, backslashes before quotes
// and at the end, blanks, cmd.exe's syntax, line breaks, text beyond ASCII.
const Args kArguments = {
    R"({"disableBundledSkills":true})",
    "say \"hi there\"",
    "C:\\dir\\",
    "C:\\my dir\\",
    "a\\\"b",
    "",
    "M\u00fcller Jos\u00e9 Mu\u00f1oz \u0412\u0430\u0434\u0438\u043c",
    "A&B",
    "%PATH%",
    "\"x\" & y",
    "^",
    "it's \u2019quoted\u2019",
    "line one\nline two",
    "-foo:bar",
};

TEST(PowerShellScript, Utf8WithByteOrderMarkAndLineFeedsOnly) {
  Args args = kArguments;
  args.push_back("crlf\r\nprompt\r");
  const std::string script =
      build_launch_script("claude.exe", args, "C:\\Users\\M\u00fcller", true) +
      ps_removal_line("C:\\Users\\M\u00fcller\\.morvane\\launch\\1-2");
  EXPECT_TRUE(script.starts_with("\xEF\xBB\xBF$ErrorActionPreference = 'Stop'\n"));
  EXPECT_EQ(script.find('\r'), std::string::npos);
  EXPECT_EQ(script.find("\xEF\xBB\xBF", 3), std::string::npos);
}

TEST(PsLiteral, CarriageReturnsJoinedInAndNulLeftOut) {
  struct Case {
    std::string text, literal;
  };
  const Case cases[] = {
      {"plain 'q'", "'plain ''q'''"},
      {"a\rb", "('a' + \"`r\" + 'b')"},
      {"\r\n", "('' + \"`r\" + '\n')"},
      {std::string("n\0ul", 4), "'nul'"},
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(ps_literal(c.text), c.literal) << c.literal;
  for (const Case& c : cases) {
    std::string expected;
    for (char ch : c.text) {
      if (ch != '\0') expected += ch;
    }
    EXPECT_EQ(testing::read_ps_literal(ps_literal(c.text)), expected) << c.literal;
  }
}

// What the program receives: the script's array values, put on a command
// line as 5.1 does, read back by the program's parser.
TEST(PowerShellScript, EveryArgumentReachesTheProgramWhole) {
  Args args = kArguments;
  args.push_back("crlf\r\nprompt");
  args.push_back(std::string("nul\0led\\\0\"", 10));
  const std::string script = build_launch_script("claude.exe", args, "C:\\w", false);
  const Args values = argument_values(script);
  ASSERT_EQ(values.size(), args.size());
  const Args got = testing::parse_command_line(
      testing::powershell51_command_line("C:\\Program Files\\claude.exe", values));
  Args expected = {"C:\\Program Files\\claude.exe"};
  for (const std::string& arg : args) {
    std::string kept;
    for (char c : arg) {
      if (c != '\0') kept += c;
    }
    expected.push_back(kept);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(values[0], "\"{\\\"disableBundledSkills\\\":true}\"");
  EXPECT_EQ(values[5], "\"\"") << "an empty argument stays one";
}

}  // namespace
}  // namespace morvane
