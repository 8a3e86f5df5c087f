/*
 * Tests the two script builders: ps_quote against a model of how PowerShell reads a single-quoted
 * string, the PowerShell script's exact text, and the sh script by running it under /bin/sh. Each
 * sh run uses an ShFixture, a temp tree with a fake agent first on PATH that records its working
 * directory and arguments, a run directory holding a skill file, and a workdir whose name holds
 * quotes. run_sh feeds one line feed on stdin, so a pause returns at once. Each kHostile text must
 * arrive byte for byte and must not create the pwned file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "launch/launch_script.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using testing::read_text;
using testing::TempDir;
using testing::write_file;

// Texts that would break out of a badly quoted word in either language.
const Args kHostile = {
    "it's",
    "don\u2019t \u2018x\u2019 \u201Ay\u201B",
    "$(touch pwned)",
    "`touch pwned`",
    "a\nb\n",
    "'\\''",
    "\\",
    "\"$HOME\"",
    "; rm -rf / #",
    " lead and trail ",
    "",
    "-p",
    "'; echo x; '",
    "\u2019; Write-Host pwned; \u2019",
    "%PATH% ^& |",
    "\t",
};

TEST(PsQuote, DoublesEveryQuotePowerShellEndsAStringAt) {
  struct Case {
    std::string_view text, quoted;
  };
  // The last case has no third byte, so it stays two plain bytes; U+201C and U+201D do not end a
  // single-quoted string and are kept single.
  const Case cases[] = {
      {"", "''"},
      {"C:\\Bob's files", "'C:\\Bob''s files'"},
      {"don\u2019t", "'don\u2019\u2019t'"},
      {"\u2018a\u201A\u201B", "'\u2018\u2018a\u201A\u201A\u201B\u201B'"},
      {"$x `y` \"z\" \u201C\u201D", "'$x `y` \"z\" \u201C\u201D'"},  // not quotes for '…'
      {"\xE2\x80", "'\xE2\x80'"},                                    // a cut-off sequence
  };
  for (const Case& c : cases) EXPECT_EQ(ps_quote(c.text), c.quoted) << c.text;
}

// Reads a PowerShell single-quoted string the way PowerShell does: any of
// the four quotes ends it unless the next character is also one of them.
std::string ps_unquote(std::string_view quoted) {
  // Finds the same four quotes as ps_quote_length: ' as 1 byte, or E2 80 followed by 98 to 9B as 3
  // bytes.
  const auto quote_at = [&](std::size_t i) -> std::size_t {
    if (quoted[i] == '\'') return 1;
    if (quoted.substr(i, 2) == "\xE2\x80" && i + 2 < quoted.size() &&
        static_cast<unsigned char>(quoted[i + 2]) >= 0x98 &&
        static_cast<unsigned char>(quoted[i + 2]) <= 0x9B) {
      return 3;
    }
    return 0;
  };
  // The string must open with a plain single quote.
  EXPECT_EQ(quote_at(0), 1u);
  std::string out;
  for (std::size_t i = 1; i < quoted.size();) {
    const std::size_t q = quote_at(i);
    if (q == 0) {
      out += quoted[i++];
      continue;
    }
    // A quote followed by any of the four quotes stands for one literal quote, the first of the
    // pair, even when the two are of different kinds.
    const std::size_t next = i + q < quoted.size() ? quote_at(i + q) : 0;
    if (next == 0) {
      // A lone quote closes the string, and it must be the last character, or later text would sit
      // outside the string.
      EXPECT_EQ(i + q, quoted.size()) << "string ended early: " << quoted;
      return out;
    }
    out.append(quoted.substr(i, q));
    i += q + next;
  }
  // Reached only when the text ends with no closing quote.
  ADD_FAILURE() << "unterminated: " << quoted;
  return out;
}

TEST(PsQuote, HostileTextsRoundTrip) {
  for (const std::string& text : kHostile) EXPECT_EQ(ps_unquote(ps_quote(text)), text) << text;
}

TEST(PowerShellScript, LinesInOrder) {
  const Args args = {"--model", "it's"};
  // Each argument appears as ps_argument writes it: the value is wrapped in double quotes by
  // powershell_native_argument, then single-quoted, with the quote in it's doubled.
  EXPECT_EQ(build_launch_script("claude.exe", args, "C:\\Bob's files", true),
            "\xEF\xBB\xBF$ErrorActionPreference = 'Stop'\n"
            "Set-Location -LiteralPath 'C:\\Bob''s files'\n"
            "$cmdArgs = @(\n"
            "  '\"--model\"',\n"
            "  '\"it''s\"'\n"
            ")\n"
            "& 'claude.exe' @cmdArgs\n"
            "$agentStatus = $LASTEXITCODE\n"
            "if ($agentStatus -ne 0) { Write-Host ('claude.exe ended with status ' + $agentStatus"
            " + '.') }\n"
            "Read-Host 'Press Enter to close'\n");
  // Without wait_for_enter the only Read-Host is in the failure branch, and the removal line comes
  // last.
  const std::string script = build_launch_script("codex.cmd", Args{"-C", "C:\\w"}, "C:\\w", false) +
                             ps_removal_line("C:\\Users\\me\\.morvane\\launch\\1-2");
  EXPECT_EQ(script,
            "\xEF\xBB\xBF$ErrorActionPreference = 'Stop'\n"
            "Set-Location -LiteralPath 'C:\\w'\n"
            "$cmdArgs = @(\n"
            "  '\"-C\"',\n"
            "  '\"C:\\w\"'\n"
            ")\n"
            "& 'codex.cmd' @cmdArgs\n"
            "$agentStatus = $LASTEXITCODE\n"
            "if ($agentStatus -ne 0) { Write-Host ('codex.cmd ended with status ' + $agentStatus"
            " + '.'); Read-Host 'Press Enter to close' }\n"
            "Remove-Item -Recurse -Force -LiteralPath 'C:\\Users\\me\\.morvane\\launch\\1-2'"
            " -ErrorAction SilentlyContinue\n");
  // A notice is one quoted Write-Host just before the agent starts.
  const std::string noticed =
      build_launch_script("claude.exe", args, "C:\\w", false, "Say \"Yes, add it\" to C:\\o'k");
  EXPECT_NE(
      noticed.find(")\nWrite-Host 'Say \"Yes, add it\" to C:\\o''k'\n& 'claude.exe' @cmdArgs\n"),
      std::string::npos)
      << noticed;
  // With no notice there is no Write-Host of a quoted string; the status Write-Host opens with a
  // parenthesis, so it does not match.
  EXPECT_EQ(build_launch_script("claude.exe", args, "C:\\w", false).find("Write-Host '"),
            std::string::npos);
  const std::string hostile = build_launch_script("claude.exe", kHostile, "C:\\w", true);
  // Even the hostile arguments add no carriage return, and the byte-order mark still opens the
  // script.
  EXPECT_EQ(hostile.find('\r'), std::string::npos);
  EXPECT_TRUE(hostile.starts_with("\xEF\xBB\xBF"));
}

TEST(ShQuote, WritesASingleQuoteAsQuoteBackslashQuoteQuote) {
  EXPECT_EQ(sh_quote(""), "''");
  EXPECT_EQ(sh_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(sh_quote("$x `y` \\"), "'$x `y` \\'");
  // An embedded NUL is dropped from the quoted word.
  EXPECT_EQ(sh_quote(std::string_view("a\0b", 3)), "'ab'");
}

// A fake agent, first on PATH, that writes its working directory and then
// each argument followed by a NUL byte.
void write_fake_agent(const fs::path& bin, std::string_view name, const fs::path& record) {
  // pwd overwrites the record and each argument is appended with a NUL after it, so an empty
  // argument or one holding line feeds stays one entry; exit 3 sends the script down its failure
  // branch.
  write_file(bin / name, "#!/bin/sh\npwd > '" + record.string() +
                             "'\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" +
                             record.string() + "'\nexit 3\n");
  // owner_all gives the owner the execute bit, so the shell can run the file.
  fs::permissions(bin / name, fs::perms::owner_all);
}

struct Recorded {
  std::string cwd;
  Args args;
};

Recorded read_record(const fs::path& record) {
  const std::string text = read_text(record);
  Recorded got;
  // The first line is the working directory; after it, each argument ends in a NUL.
  const std::size_t line = text.find('\n');
  if (line == std::string::npos) return got;
  got.cwd = text.substr(0, line);
  std::string_view rest = std::string_view(text).substr(line + 1);
  while (!rest.empty()) {
    const std::size_t nul = rest.find('\0');
    got.args.emplace_back(rest.substr(0, nul));
    // An argument that lacks a closing NUL takes the rest whole; an empty argument shows as a NUL
    // alone and gives an empty entry.
    rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
  }
  return got;
}

struct ShRun {
  int exit_code;
  std::string output;
};

// Runs the script with /bin/sh as the terminal would, Enter already typed.
ShRun run_sh(const TempDir& dir, const fs::path& script, const std::string& path_env) {
  write_file(dir / "enter", "\n");
  // PATH is set for this one command, stdin comes from the file holding one line feed, and stdout
  // and stderr both go to out.
  const std::string command = "PATH='" + path_env + "' /bin/sh '" + script.string() + "' < '" +
                              (dir / "enter").string() + "' > '" + (dir / "out").string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  // Gives -1 when the shell did not exit normally, for example when a signal ended it.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir / "out")};
}

struct ShFixture {
  TempDir dir;
  fs::path bin = dir / "bin";
  // The blank, the single quotes and the U+2019 in this name test sh_quote in the cd line.
  fs::path workdir = dir / "work dir 'quoted' \u2019";
  // The script lives inside the run directory, so the removal line deletes the script along with
  // the run.
  fs::path run_dir = dir / "launch/1-2";
  fs::path record = dir / "record";
  fs::path script = run_dir / "runtime/launcher.sh";

  ShFixture() {
    fs::create_directories(workdir);
    // A file in the run directory; finding it afterwards shows that the script stopped before the
    // removal.
    write_file(run_dir / "skills-root/.claude/skills/s/SKILL.md", "x");
    fs::create_directories(bin);
    write_fake_agent(bin, "claude", record);
  }
  void write_script(std::string_view exe, const Args& args, std::string_view wd, bool wait,
                    std::string_view notice = {}) {
    write_file(script, build_sh_launch_script(exe, args, wd, wait, notice) +
                           sh_removal_line(run_dir.string()));
  }
  // bin comes first, so the fake agent is found before any real program of that name.
  std::string path_env() const { return bin.string() + ":/usr/bin:/bin"; }
};

TEST(ShScript, RunsTheAgentWithExactlyTheArgumentsThenRemovesTheRun) {
  for (const bool wait : {true, false}) {
    ShFixture f;
    f.write_script("claude", kHostile, f.workdir.string(), wait);
    const ShRun run = run_sh(f.dir, f.script, f.path_env());
    // The script exits 0 although the agent ended with 3, because the removal is its last command.
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const Recorded got = read_record(f.record);
    EXPECT_EQ(got.cwd, f.workdir.string());
    EXPECT_EQ(got.args, kHostile);
    // The fake agent fails with status 3: with a prompt or without, the
    // window shows it and waits rather than closing on it.
    EXPECT_NE(run.output.find("claude ended with status 3.\nPress Enter to close"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(f.run_dir)) << "the agent's failure still removes the run";
    EXPECT_FALSE(fs::exists(f.workdir / "pwned"));
    // The enter file, outside the run directory, shows that the removal stayed inside it.
    EXPECT_TRUE(fs::exists(f.dir / "enter"));
  }
}

// An agent that ends well closes an attended window at once and pauses one
// that shows a prompt's answer; the notice comes before the agent starts.
TEST(ShScript, PausesOnlyForAPromptOrAFailureAndShowsTheNoticeFirst) {
  for (const bool wait : {true, false}) {
    ShFixture f;
    // This agent ends with echo's status, 0, so no failure branch runs.
    write_file(f.bin / "claude", "#!/bin/sh\necho agent-started\n");
    fs::permissions(f.bin / "claude", fs::perms::owner_all);
    f.write_script("claude", Args{}, f.workdir.string(), wait, "Skills in '/r'.\nAnswer \"Yes\".");
    const ShRun run = run_sh(f.dir, f.script, f.path_env());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(run.output.starts_with("Skills in '/r'.\nAnswer \"Yes\".\nagent-started\n"))
        << run.output;
    // The pause appears only with wait_for_enter, since the agent succeeded.
    EXPECT_EQ(run.output.find("Press Enter to close") != std::string::npos, wait) << run.output;
    EXPECT_EQ(run.output.find("ended with status"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(f.run_dir));
  }
}

TEST(ShScript, NoArgumentsAndAWorkdirNamedLikeAnOption) {
  ShFixture f;
  // A directory literally named "-"; ScopedCwd starts the script in its parent, so './-' reaches
  // it.
  fs::create_directories(f.dir / "-");
  write_fake_agent(f.bin, "codex", f.record);
  // "-" alone would mean the previous directory to cd.
  f.write_script("codex", Args{}, "-", false);
  testing::ScopedCwd cwd(f.dir.path());
  const ShRun run = run_sh(f.dir, f.script, f.path_env());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const Recorded got = read_record(f.record);
  // The agent ran in the directory named "-" and not in the previous directory.
  EXPECT_EQ(got.cwd, (f.dir / "-").string());
  EXPECT_EQ(got.args, Args{});
}

TEST(ShScript, StopsBeforeTheRemovalWhenItCannotStart) {
  {
    ShFixture f;
    f.write_script("claude", Args{"x"}, (f.dir / "gone").string(), false);
    const ShRun run = run_sh(f.dir, f.script, f.path_env());
    // The workdir does not exist, so cd fails and the script exits 1 before running the agent or
    // removing the run.
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_TRUE(fs::exists(f.run_dir / "skills-root/.claude/skills/s/SKILL.md"));
    EXPECT_FALSE(fs::exists(f.record));
    EXPECT_NE(run.output.find("Press Enter to close"), std::string::npos);
  }
  {
    ShFixture f;
    f.write_script("codex", Args{"x"}, f.workdir.string(), false);  // no fake codex
    // PATH holds only bin, which has no codex, so command -v fails and the script exits 127.
    const ShRun run = run_sh(f.dir, f.script, f.bin.string());
    EXPECT_EQ(run.exit_code, 127) << run.output;
    EXPECT_NE(run.output.find("codex: command not found"), std::string::npos) << run.output;
    // The script survives because the stop came before the removal line.
    EXPECT_TRUE(fs::exists(f.script));
  }
}

TEST(ShScript, RemovalLeavesLinkTargetsAlone) {
  ShFixture f;
  write_file(f.dir / "outside/keep", "k");
  // A link inside the run directory that points at a directory outside it.
  fs::create_directory_symlink(f.dir / "outside", f.run_dir / "skills-root/link");
  f.write_script("claude", Args{}, f.workdir.string(), false);
  run_sh(f.dir, f.script, f.path_env());
  EXPECT_FALSE(fs::exists(f.run_dir));
  // The removal deletes the link itself but leaves the directory it points to and its contents.
  EXPECT_TRUE(fs::exists(f.dir / "outside/keep"));
}

TEST(ShScript, LinesEndInALineFeedAlone) {
  const std::string script =
      build_sh_launch_script("claude", kHostile, "/w", true) + sh_removal_line("/r");
  EXPECT_EQ(script.find('\r'), std::string::npos);
  EXPECT_TRUE(script.starts_with("#!/bin/sh\n"));
  // The removal is the script's last line, ending in a line feed.
  EXPECT_TRUE(script.ends_with("\nrm -rf -- '/r'\n"));
}

}  // namespace
}  // namespace morvane
