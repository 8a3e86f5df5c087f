// The launch's POSIX side: the sh launcher and the terminal arguments that
// run it, skills with symbolic links, Linux's path limits, names that hold a
// backslash, and fixtures whose JSON holds a path unescaped. The cases every
// system runs are in launch_agent_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "launch/launch_agent.h"
#include "platform/env.h"
#include "testing/launch_home.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::LaunchHome;
using testing::Lines;
using testing::read_text;
using testing::ScopedEnv;
using testing::wait_for_lines;
using testing::write_fake_terminal;
using testing::write_file;

void write_skill(const fs::path& dir, std::string_view name) {
  write_file(dir / "SKILL.md", "---\nname: " + std::string(name) +
                                   "\ndescription: Does a thing when asked to.\n---\nBody\n");
}

TEST(SkillDirName, OnlyOrdinaryNames) {
  EXPECT_EQ(skill_dir_name("/h/.claude/skills/deep-research").value(), "deep-research");
  EXPECT_EQ(skill_dir_name("/h/skills/trailing/").value(), "trailing");
  for (const char* bad : {"", "/", "/h/skills/..", "/h/skills/.", "/h/skills/a\\b"}) {
    EXPECT_EQ(skill_dir_name(bad).error(), std::string("Unsafe skill directory name: ") + bad);
  }
}

TEST(LaunchAgent, ClaudeRunHoldsTheChosenSkillsServersAndScript) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  const fs::path skills = h.home / ".claude/skills";
  write_skill(skills / "alpha-dir", "alpha");
  write_file(skills / "alpha-dir/scripts/go.sh", "echo go");
  write_skill(skills / "beta-dir", "beta");
  write_skill(skills / "gamma-dir", "gamma");
  write_skill(skills / "unchosen", "unchosen");
  write_file(h.home / ".claude.json",
             R"({"mcpServers": {"zeta": {"command": "z"}, "alpha": {"url": "a"}, "other": {}}})");

  Loadout l = h.loadout();
  l.skills = {
      SkillRef{"renamed", "personal", std::nullopt, (skills / "alpha-dir").string()},  // by path
      SkillRef{"beta", "personal", std::nullopt, "/gone/beta-dir"},  // by name and scope
      SkillRef{"gamma", "project", std::nullopt, ""},                // by name alone
  };
  l.mcps = {McpRef{"zeta", "user", ""}, McpRef{"alpha", "user", ""}};
  l.model = "opus";
  l.prompt = "say 'hi'";
  ASSERT_EQ(launch_agent(l, std::nullopt, true).value(), "claude launched in " + h.wd());

  const fs::path run = h.only_run();
  const std::string id = run.filename().string();
  EXPECT_EQ(id, std::to_string(std::stoull(id)) + "-" + std::to_string(platform::process_id()));
  EXPECT_EQ(
      testing::relative_tree(run),
      (std::set<std::string>{
          "runtime", "runtime/.lock", "runtime/mcp.json", "runtime/settings.json",
          "runtime/launcher.sh", "skills-root", "skills-root/.claude", "skills-root/.claude/skills",
          "skills-root/.claude/skills/alpha-dir", "skills-root/.claude/skills/alpha-dir/SKILL.md",
          "skills-root/.claude/skills/alpha-dir/scripts",
          "skills-root/.claude/skills/alpha-dir/scripts/go.sh",
          "skills-root/.claude/skills/beta-dir", "skills-root/.claude/skills/beta-dir/SKILL.md",
          "skills-root/.claude/skills/gamma-dir",
          "skills-root/.claude/skills/gamma-dir/SKILL.md"}));
  const std::string lock = read_text(run / "runtime/.lock");
  EXPECT_EQ(lock, std::to_string(std::stoull(lock)));
  EXPECT_EQ(read_text(run / "runtime/mcp.json"),
            "{\n  \"mcpServers\": {\n    \"alpha\": {\n      \"url\": \"a\"\n    },\n"
            "    \"zeta\": {\n      \"command\": \"z\"\n    }\n  }\n}");
  EXPECT_EQ(fs::status(run / "runtime/mcp.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_text(run / "runtime/settings.json"), "{\n  \"disableBundledSkills\": true\n}");
  EXPECT_EQ(fs::status(run / "runtime/settings.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(run / "runtime/launcher.sh").permissions() & fs::perms::all,
            fs::perms::owner_all);
  EXPECT_EQ(fs::status(run).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::string script = read_text(run / "runtime/launcher.sh");
  const std::string root = (run / "skills-root").string();
  EXPECT_NE(
      script.find("'claude' \\\n  '--setting-sources' \\\n  'project' \\\n  '--add-dir' \\\n  '" +
                  root + "' \\\n"),
      std::string::npos)
      << script;
  EXPECT_NE(
      script.find("  '--settings' \\\n  '" + (run / "runtime/settings.json").string() + "' \\\n"),
      std::string::npos)
      << script;
  EXPECT_NE(script.find("  '-p' \\\n  '--' \\\n  'say '\\''hi'\\'''\nagent_status=$?\n"),
            std::string::npos)
      << script;
  EXPECT_TRUE(script.ends_with("\npause\nrm -rf -- '" + run.string() + "'\n")) << script;
  // With a prompt claude does not ask about the skills folder.
  EXPECT_EQ(script.find("Yes, add it"), std::string::npos) << script;

  EXPECT_EQ(wait_for_lines(h.record),
            (Lines{h.wd(), "-e", "/bin/sh", (run / "runtime/launcher.sh").string()}));
}

// A personal skill and a plugin's skill in folders of one name would share
// one copy, and one of them would silently be lost.
TEST(LaunchAgent, TwoSkillsOfOneFolderNameRefuseTheLaunch) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  const fs::path personal = h.home / ".claude/skills/helper";
  const fs::path plugin = h.home / "plugins/tools/skills/helper";
  write_skill(personal, "helper");
  write_skill(plugin, "plugin-helper");
  write_file(h.home / ".claude/plugins/installed_plugins.json",
             R"({"plugins": {"tools@m": [{"installPath": ")" + (h.home / "plugins/tools").string() +
                 R"("}]}})");
  Loadout l = h.loadout();
  l.skills = {SkillRef{"helper", "personal", std::nullopt, personal.string()},
              SkillRef{"plugin-helper", "plugin", "tools", plugin.string()}};
  EXPECT_EQ(launch_agent(l, std::nullopt, false).error(),
            "Two chosen skills would share the folder helper: " + personal.string() + " and " +
                plugin.string());
  EXPECT_TRUE(h.runs().empty());

  // The same skill chosen twice is one copy.
  l.skills = {l.skills[0], SkillRef{"helper", "personal", std::nullopt, ""}};
  ASSERT_TRUE(launch_agent(l, std::nullopt, false));
  EXPECT_TRUE(fs::exists(h.only_run() / "skills-root/.claude/skills/helper/SKILL.md"));
}

// An interactive claude asks whether to add the skills folder and starts
// without it on the default answer: the script says what to answer, unless
// the user's trust of a folder above the run covers it, or claude will not
// ask (a prompt, no skills, codex).
TEST(LaunchAgent, TheScriptSaysWhatClaudeWillAskAboutTheSkills) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  write_skill(h.home / ".claude/skills/one", "one");
  write_skill(h.home / ".claude/skills/two", "two");
  Loadout two = h.loadout();
  two.skills = {SkillRef{"one", "personal", std::nullopt, ""},
                SkillRef{"two", "personal", std::nullopt, ""}};
  const auto script_of_launch = [&](const Loadout& l) {
    fs::remove_all(h.launch);
    EXPECT_TRUE(launch_agent(l, std::nullopt, true));
    const fs::path run = h.only_run();
    wait_for_lines(h.record);
    fs::remove(h.record);
    return std::pair(run, read_text(run / "runtime/launcher.sh"));
  };

  const auto [run, script] = script_of_launch(two);
  const std::string notice =
      "printf '%s\\n' 'This loadout'\\''s 2 skills are in " + (run / "skills-root").string() +
      "\nclaude will ask whether to add that directory: answer \"Yes, add it\" to load them "
      "(the answer lasts for this run only).'\n'claude' \\\n";
  EXPECT_NE(script.find(notice), std::string::npos) << script;

  Loadout prompted = two;
  prompted.prompt = "go";
  Loadout codex = two;
  codex.agent = "codex";
  for (const Loadout& quiet : {prompted, codex, h.loadout()}) {
    EXPECT_EQ(script_of_launch(quiet).second.find("Yes, add it"), std::string::npos) << quiet.agent;
  }
  write_file(h.home / ".claude.json", R"({"projects": {")" + h.home.path().string() +
                                          R"(/.morvane": {"hasTrustDialogAccepted": true}}})");
  EXPECT_EQ(script_of_launch(two).second.find("Yes, add it"), std::string::npos);
}

// A user who logs in through ~/.claude/settings.json keeps that way in the
// run, through the run's own settings file: the secrets stay out of the
// script and the command line, and nothing else of the settings comes in.
TEST(LaunchAgent, TheRunKeepsTheUsersLoginSettingsInAPrivateFile) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  write_file(h.home / ".claude/settings.json",
             R"({"apiKeyHelper": "/opt/key-helper --secret s3cr3t",
                 "env": {"ANTHROPIC_AUTH_TOKEN": "tok-s3cr3t"},
                 "hooks": {"Stop": [{"hooks": [{"type": "command", "command": "touch x"}]}]},
                 "permissions": {"allow": ["Bash"]}, "model": "opus"})");
  ASSERT_TRUE(launch_agent(h.loadout(), std::nullopt, false));
  const fs::path run = h.only_run();
  EXPECT_EQ(read_text(run / "runtime/settings.json"),
            "{\n  \"disableBundledSkills\": true,\n"
            "  \"apiKeyHelper\": \"/opt/key-helper --secret s3cr3t\",\n"
            "  \"env\": {\n    \"ANTHROPIC_AUTH_TOKEN\": \"tok-s3cr3t\"\n  }\n}");
  EXPECT_EQ(fs::status(run / "runtime/settings.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_text(run / "runtime/launcher.sh").find("s3cr3t"), std::string::npos);
  for (const std::string& arg : wait_for_lines(h.record)) {
    EXPECT_EQ(arg.find("s3cr3t"), std::string::npos) << arg;
  }
}

TEST(LaunchAgent, CodexWritesOnlyTheLockAndTheScript) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  Loadout l = h.loadout("codex");
  l.skills = {SkillRef{"nowhere", "personal", std::nullopt, ""}};
  l.mcps = {McpRef{"nowhere", "plugin", ""}};
  l.effort = "high";
  ASSERT_EQ(launch_agent(l, std::nullopt, false).value(), "codex launched in " + h.wd());
  const fs::path run = h.only_run();
  EXPECT_EQ(testing::relative_tree(run),
            (std::set<std::string>{"runtime", "runtime/.lock", "runtime/launcher.sh"}));
  EXPECT_NE(read_text(run / "runtime/launcher.sh")
                .find("'codex' \\\n  '-C' \\\n  '" + h.wd() + "'\nagent_status=$?\n"),
            std::string::npos);
}

TEST(LaunchAgent, FailuresLeaveWhatWasMade) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  write_skill(h.home / ".claude/skills/good", "good");
  write_skill(h.home / ".claude/skills/linked", "linked");
  fs::create_directory_symlink(h.work.path(), h.home / ".claude/skills/linked/escape");

  Loadout missing = h.loadout();
  missing.skills = {SkillRef{"good", "personal", std::nullopt, ""},
                    SkillRef{"absent", "personal", std::nullopt, ""}};
  // Every skill is found before anything is made.
  EXPECT_EQ(launch_agent(missing, std::nullopt, false).error(), "Skill not found: absent");
  EXPECT_TRUE(h.runs().empty());

  Loadout linked = h.loadout();
  linked.skills = {SkillRef{"linked", "personal", std::nullopt, ""}};
  EXPECT_EQ(
      launch_agent(linked, std::nullopt, false).error(),
      "Symlink/junction in skill rejected: " + (h.home / ".claude/skills/linked/escape").string());
  fs::remove_all(h.only_run());

  Loadout servers = h.loadout();
  servers.skills = {SkillRef{"good", "personal", std::nullopt, ""}};
  servers.mcps = {McpRef{"p", "plugin", ""}, McpRef{"m", "managed", ""}, McpRef{"u", "user", ""}};
  EXPECT_EQ(launch_agent(servers, std::nullopt, false).error(),
            "MCP servers not isolatable: p, m, u");
  const fs::path run = h.only_run();
  EXPECT_TRUE(fs::exists(run / "skills-root/.claude/skills/good/SKILL.md"));
  EXPECT_FALSE(fs::exists(run / "runtime/mcp.json"));
  EXPECT_FALSE(fs::exists(run / "runtime/launcher.sh"));
  fs::remove_all(h.home / ".morvane");

  write_file(h.launch, "");  // the launch folder is a file
  EXPECT_EQ(launch_agent(h.loadout(), std::nullopt, false).error(),
            "launch dir: Not a directory (os error 20)");
}

// A home so deep that the run directory's path is `length` bytes long.
fs::path home_for_run_length(const fs::path& base, std::size_t length) {
  const std::size_t run_id = 20 + std::to_string(platform::process_id()).size();
  std::size_t rest = length - run_id - std::string_view("/.morvane/launch/").size() -
                     fs::absolute(base).string().size();
  fs::path home = fs::absolute(base);
  for (; rest > 202; rest -= 201) home /= std::string(200, 'd');
  home /= std::string(rest - 1, 'd');
  fs::create_directories(home);
  return home;
}

// Linux refuses a path of 4096 bytes or more. The run's items are made
// below the open run directory, whatever its path's length, but the run
// directory itself and the script the terminal is given are reached by
// path: a launch whose script the terminal could not open fails, naming
// its step and keeping what it made.
TEST(LaunchAgent, PathsTooLongForTheSystemFailTheLaunch) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  constexpr std::size_t kLongest = 4095;
  const std::string too_long = "File name too long (os error 36)";
  struct Case {
    const char* agent;
    std::size_t run_length;
    std::string error;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"codex", kLongest + 1, "launch dir: " + too_long, {}},
      {"codex",
       kLongest - 15,
       "launcher: " + too_long,
       {"runtime", "runtime/.lock", "runtime/launcher.sh"}},
      {"claude",
       kLongest - 15,
       "launcher: " + too_long,
       {"runtime", "runtime/.lock", "runtime/mcp.json", "runtime/settings.json",
        "runtime/launcher.sh", "skills-root", "skills-root/.claude", "skills-root/.claude/skills"}},
  };
  for (const Case& c : cases) {
    const fs::path home =
        home_for_run_length(h.home / c.agent / c.error.substr(0, 3), c.run_length);
    ScopedEnv env("HOME", home.string());
    EXPECT_EQ(launch_agent(h.loadout(c.agent), std::nullopt, false).error(), c.error);
    const fs::path launch = home / ".morvane/launch";
    if (c.run_length > kLongest) {
      EXPECT_TRUE(!fs::exists(launch) || fs::is_empty(launch)) << c.error;
      continue;
    }
    ASSERT_EQ(std::distance(fs::directory_iterator(launch), fs::directory_iterator()), 1)
        << c.error;
    const fs::path run = fs::directory_iterator(launch)->path();
    EXPECT_EQ(run.string().size(), c.run_length);
    EXPECT_EQ(testing::relative_tree(run), c.left) << c.error;
  }
}

// Linux allows a backslash in a name; the copy's folder may not hold one.
TEST(LaunchAgent, ASkillFolderNamedWithABackslashIsRefused) {
  LaunchHome h;
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record);
  write_skill(h.home / ".claude/skills/a\\b", "odd");
  Loadout l = h.loadout();
  l.skills = {SkillRef{"odd", "personal", std::nullopt, ""}};
  EXPECT_EQ(launch_agent(l, std::nullopt, false).error(),
            "Unsafe skill directory name: " + (h.home / ".claude/skills/a\\b").string());
  EXPECT_TRUE(h.runs().empty());
}

TEST(LaunchAgent, TerminalFallsBackToXtermThenFails) {
  LaunchHome h;
  write_fake_terminal(h.bin, "xterm", h.record);
  ASSERT_TRUE(launch_agent(h.loadout(), std::nullopt, false));
  const fs::path script = h.only_run() / "runtime/launcher.sh";
  EXPECT_EQ(wait_for_lines(h.record), (Lines{h.wd(), "-e", "/bin/sh", script.string()}));

  fs::remove(h.bin / "xterm");
  fs::remove_all(h.launch);
  EXPECT_EQ(launch_agent(h.loadout(), std::nullopt, false).error(),
            "Failed to start terminal: No such file or directory (os error 2)");
  EXPECT_TRUE(fs::exists(h.only_run() / "runtime/launcher.sh"));
}

// The whole road: the terminal runs the script, the script runs the agent
// with its arguments in the working directory, and the run goes away.
TEST(LaunchAgent, TheScriptRunsTheAgentAndRemovesTheRun) {
  LaunchHome h;
  ScopedEnv path("PATH", h.bin.string() + ":/usr/bin:/bin");
  write_fake_terminal(h.bin, "x-terminal-emulator", h.record, /*run=*/true);
  const fs::path agent_record = h.home / "agent-record";
  write_file(h.bin / "codex",
             "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                 agent_record.string() + "'\n");
  fs::permissions(h.bin / "codex", fs::perms::owner_all);
  Loadout l = h.loadout("codex");
  l.prompt = "don\u2019t `rm` $(this) it's";
  ASSERT_TRUE(launch_agent(l, std::nullopt, true));
  EXPECT_EQ(wait_for_lines(agent_record),
            (Lines{h.wd(), "exec", "--skip-git-repo-check", "-C", h.wd(), "--", *l.prompt}));
  for (int i = 0; i < 500 && !h.runs().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(h.runs().empty());
}

}  // namespace
}  // namespace morvane
