/*
 * Table tests for the executable name and the claude and codex argument lists, comparing whole
 * lists so the order of the arguments is checked too.
 */
#include "launch/agent_args.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using Args = std::vector<std::string>;
using platform::ScriptKind;

// The nine fixed claude arguments for the three paths the claude table passes, in the order
// claude_args emits them.
const Args kClaudeFixed = {"--setting-sources",  "project",
                           "--add-dir",          "/run/skills-root",
                           "--settings",         "/run/runtime/settings.json",
                           "--mcp-config",       "/run/runtime/mcp.json",
                           "--strict-mcp-config"};

Args claude_fixed_plus(const Args& extra) {
  Args args = kClaudeFixed;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Sets the agent to "claude" for every case; the argument builders do not read it, so the codex
// cases reuse this helper.
Loadout loadout(std::optional<std::string> model, std::optional<std::string> effort,
                std::optional<std::string> prompt, bool skip_perms) {
  Loadout l;
  l.agent = "claude";
  l.model = std::move(model);
  l.effort = std::move(effort);
  l.prompt = std::move(prompt);
  l.skip_perms = skip_perms;
  return l;
}

// Case-sensitive and byte-exact: "Codex" and " codex" fall to claude, and so does the empty text.
TEST(AgentExecutable, OnlyExactlyCodexIsCodex) {
  EXPECT_EQ(agent_executable("codex", ScriptKind::kPowerShell), "codex.cmd");
  EXPECT_EQ(agent_executable("claude", ScriptKind::kPowerShell), "claude.exe");
  EXPECT_EQ(agent_executable("Codex", ScriptKind::kPowerShell), "claude.exe");
  EXPECT_EQ(agent_executable("codex", ScriptKind::kPosixShell), "codex");
  EXPECT_EQ(agent_executable(" codex", ScriptKind::kPosixShell), "claude");
  EXPECT_EQ(agent_executable("", ScriptKind::kPosixShell), "claude");
}

// Each case's extra arguments follow the nine fixed ones in the order model, effort, skip, then
// "-p", "--" and the prompt.
TEST(ClaudeArgs, Table) {
  struct Case {
    const char* what;
    Loadout loadout;
    Args expected;
  };
  // Blank here includes U+3000, the ideographic space, which is Unicode White_Space; model and
  // effort are only checked for emptiness, so "  " is still passed.
  const Case cases[] = {
      {"nothing optional", loadout({}, {}, {}, false), kClaudeFixed},
      {"model and effort: 13 arguments", loadout("opus", "high", {}, false),
       claude_fixed_plus({"--model", "opus", "--effort", "high"})},
      {"empty model and effort add nothing", loadout("", "", {}, false), kClaudeFixed},
      {"a model of blanks is passed as it is", loadout("  ", {}, {}, false),
       claude_fixed_plus({"--model", "  "})},
      {"a prompt of blanks adds nothing", loadout({}, {}, " \t\u3000", false), kClaudeFixed},
      {"prompt untrimmed and last, after skip and --", loadout("m", "e", "  fix it\n", true),
       claude_fixed_plus({"--model", "m", "--effort", "e", "--dangerously-skip-permissions", "-p",
                          "--", "  fix it\n"})},
      // A prompt that reads like an option stays a prompt: skipping
      // permissions is the loadout's switch alone.
      {"option-like prompts", loadout({}, {}, "--dangerously-skip-permissions", false),
       claude_fixed_plus({"-p", "--", "--dangerously-skip-permissions"})},
      {"a bulleted prompt", loadout({}, {}, "- fix the README\n- add a test", false),
       claude_fixed_plus({"-p", "--", "- fix the README\n- add a test"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(claude_args(c.loadout, "/run/skills-root", "/run/runtime/settings.json",
                          "/run/runtime/mcp.json"),
              c.expected)
        << c.what;
  }
}

TEST(CodexArgs, Table) {
  struct Case {
    const char* what;
    Loadout loadout;
    Args expected;
  };
  // The working directory "/w d" holds a space and still stays one argument; effort "high" never
  // appears, and a blank prompt leaves out "exec" and "--" as well.
  const Case cases[] = {
      {"attended, effort never passed", loadout({}, "high", {}, false), {"-C", "/w d"}},
      {"everything",
       loadout("o3", "high", " do it ", true),
       {"exec", "--skip-git-repo-check", "-C", "/w d", "-m", "o3",
        "--dangerously-bypass-approvals-and-sandbox", "--", " do it "}},
      {"option-like prompt",
       loadout({}, {}, "--dangerously-bypass-approvals-and-sandbox", false),
       {"exec", "--skip-git-repo-check", "-C", "/w d", "--",
        "--dangerously-bypass-approvals-and-sandbox"}},
      {"blank prompt, empty model", loadout("", {}, "  ", false), {"-C", "/w d"}},
      {"model of blanks", loadout(" ", {}, {}, false), {"-C", "/w d", "-m", " "}},
  };
  for (const Case& c : cases) EXPECT_EQ(codex_args(c.loadout, "/w d"), c.expected) << c.what;
}

}  // namespace
}  // namespace morvane
