#include "launch/launch_agent.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "launch/agent_args.h"
#include "launch/claude_user_files.h"
#include "launch/codex_entry.h"
#include "launch/launch_script.h"
#include "launch/preflight.h"
#include "launch/skill_copy.h"
#include "mcp/mcp_config.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/fs.h"
#include "platform/held_directory.h"
#include "platform/path_text.h"
#include "platform/terminal.h"
#include "profiles/home_dir.h"
#include "skills/skill_scan.h"
#include "text/unicode.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

// The run directory's layout.
const fs::path kRuntimeDir = "runtime";
const fs::path kMcpConfigFile = fs::path("runtime") / "mcp.json";
const fs::path kSettingsFile = fs::path("runtime") / "settings.json";
const fs::path kSkillsRoot = "skills-root";
const fs::path kSkillsDir = fs::path("skills-root") / ".claude" / "skills";

// The scanned skill a reference names: by path first, then by name and
// scope, then by name alone.
const SkillInfo* find_skill(const std::vector<SkillInfo>& skills, const SkillRef& ref) {
  const auto first = [&](auto matches) -> const SkillInfo* {
    for (const SkillInfo& skill : skills) {
      if (matches(skill)) return &skill;
    }
    return nullptr;
  };
  const SkillInfo* found = nullptr;
  if (!ref.path.empty()) found = first([&](const SkillInfo& s) { return s.path == ref.path; });
  if (!found) {
    found = first([&](const SkillInfo& s) { return s.name == ref.name && s.scope == ref.scope; });
  }
  if (!found) found = first([&](const SkillInfo& s) { return s.name == ref.name; });
  return found;
}

// One chosen skill's copy: its scanned folder and the folder name it gets
// in the run's skills root.
struct SkillCopy {
  std::string source;
  std::string name;
};

// The copies the loadout's skills make, found before anything is created.
// Two skills whose folders would get one name refuse the launch: one copy
// would overwrite the other's SKILL.md and a skill would be lost. The same
// skill chosen twice is copied once.
Result<std::vector<SkillCopy>> plan_skill_copies(const std::vector<SkillRef>& refs) {
  std::vector<SkillCopy> copies;
  if (refs.empty()) return copies;
  const std::vector<SkillInfo> skills = scan_all_skills();
  for (const SkillRef& ref : refs) {
    const SkillInfo* skill = find_skill(skills, ref);
    if (!skill) return fail("Skill not found: " + ref.name);
    auto name = skill_dir_name(skill->path);
    if (!name) return fail(std::move(name.error()));
    const auto same_name = std::find_if(copies.begin(), copies.end(),
                                        [&](const SkillCopy& c) { return c.name == *name; });
    if (same_name == copies.end()) {
      copies.push_back({skill->path, std::move(*name)});
    } else if (same_name->source != skill->path) {
      return fail("Two chosen skills would share the folder " + *name + ": " + same_name->source +
                  " and " + skill->path);
    }
  }
  return copies;
}

Result<void> copy_chosen_skills(const std::vector<SkillCopy>& copies, const fs::path& skills_dir) {
  for (const SkillCopy& copy : copies) {
    if (auto copied = copy_skill(platform::path_from_text(copy.source),
                                 skills_dir / platform::path_from_text(copy.name));
        !copied) {
      return fail(std::move(copied.error()));
    }
  }
  return {};
}

Result<void> write_mcp_config(const fs::path& workdir, const std::vector<McpRef>& refs,
                              const platform::HeldDirectory& run) {
  const McpResolution resolution = resolve_mcp_refs(workdir, refs);
  if (!resolution.missing.empty()) {
    std::string names;
    for (const std::string& name : resolution.missing) {
      if (!names.empty()) names += ", ";
      names += name;
    }
    return fail("MCP servers not isolatable: " + names);
  }
  auto text = mcp_config_text(resolution);
  if (!text) return fail(std::move(text.error()));
  // Server entries often carry tokens and keys: the copy is the owner's alone.
  if (auto written = run.write_file(kMcpConfigFile, *text, platform::FileMode::kPrivate);
      !written) {
    return fail("mcp.json: " + written.error());
  }
  return {};
}

// The run's claude settings go in a file, never on a command line: the login
// keys they carry (an API key helper, a gateway's token in "env") are
// secrets, readable by the owner only.
Result<void> write_run_settings(const platform::HeldDirectory& run) {
  auto text = run_settings_text(home_dir());
  if (!text) return fail(std::move(text.error()));
  if (auto written = run.write_file(kSettingsFile, *text, platform::FileMode::kPrivate); !written) {
    return fail("settings.json: " + written.error());
  }
  return {};
}

// Fills a claude run with its skills folder, the chosen skills, the MCP
// configuration and the settings, and answers claude's arguments.
Result<std::vector<std::string>> prepare_claude_run(const Loadout& loadout, const fs::path& workdir,
                                                    const platform::HeldDirectory& run,
                                                    const std::vector<SkillCopy>& copies) {
  if (auto made = run.make_directories(kSkillsDir); !made) {
    return fail("skills dir: " + made.error());
  }
  if (auto copied = copy_chosen_skills(copies, run.path() / kSkillsDir); !copied) {
    return fail(std::move(copied.error()));
  }
  if (auto written = write_mcp_config(workdir, loadout.mcps, run); !written) {
    return fail(std::move(written.error()));
  }
  if (auto written = write_run_settings(run); !written) return fail(std::move(written.error()));
  return claude_args(loadout, path_text(run.path() / kSkillsRoot),
                     path_text(run.path() / kSettingsFile), path_text(run.path() / kMcpConfigFile));
}

}  // namespace

Result<std::string> skill_dir_name(const std::string& skill_path) {
  std::string name;
  // A trailing separator leaves an empty last element; the name is the one
  // before it. A root alone ("/") is its own element and is refused below.
  for (const fs::path& part : platform::path_from_text(skill_path)) {
    if (!part.empty()) name = path_text(part);
  }
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos) {
    return fail("Unsafe skill directory name: " + skill_path);
  }
  return name;
}

std::string make_run_id(std::int64_t now_ns, std::uint32_t pid) {
  return std::to_string(now_ns < 0 ? 0 : now_ns) + "-" + std::to_string(pid);
}

Result<std::string> launch_agent(const Loadout& loadout,
                                 const std::optional<std::string>& workdir_override,
                                 bool confirmed) {
  // An override of blanks counts as none; a real one is used exactly as sent.
  const std::string& chosen =
      workdir_override && !text::is_blank(*workdir_override) ? *workdir_override : loadout.workdir;
  if (text::is_blank(chosen)) return fail("No working directory set.");
  const fs::path workdir = platform::path_from_text(chosen);
  if (platform::file_kind(workdir) != platform::FileKind::kDirectory) {
    return fail("Working directory does not exist: " + chosen);
  }
  const std::string wd = path_text(workdir);
  if (auto trusted = check_trust(loadout, wd, confirmed); !trusted) {
    return fail(std::move(trusted.error()));
  }

  // claude's skills are all found and named before anything is made, so a
  // refusal leaves nothing behind.
  const bool codex = loadout.agent == "codex";
  std::vector<SkillCopy> copies;
  if (!codex) {
    auto planned = plan_skill_copies(loadout.skills);
    if (!planned) return fail(std::move(planned.error()));
    copies = std::move(*planned);
  }

  // Made absolute, so the agent, which runs in the working directory, finds
  // its skills and servers even when the home directory is a relative path.
  const fs::path launch_root = home_dir() / ".morvane" / "launch";
  fs::path run_dir = launch_root / make_run_id(platform::unix_now_ns(), platform::process_id());
  std::error_code ec;
  if (fs::path absolute = fs::absolute(run_dir, ec); !ec) run_dir = std::move(absolute);
  // Everything below the run directory is made from the open directory and
  // never through a link, so a part of it swapped meanwhile is refused.
  auto run = platform::HeldDirectory::make(run_dir);
  if (!run) return fail("launch dir: " + run.error());
  if (auto made = run->make_directories(kRuntimeDir); !made) {
    return fail("runtime dir: " + made.error());
  }
  // Nothing reads the lock; a failure to write it does not matter.
  (void)run->write_file(kRuntimeDir / ".lock", std::to_string(platform::now_secs()),
                        platform::FileMode::kRegular);

  const platform::ScriptKind kind = platform::launcher_script_kind();
  std::string exe(agent_executable(loadout.agent, kind));
  const bool wait_for_enter = prompt_given(loadout.prompt);

  // codex gets no skills root and no server file: its loadout lists are not
  // looked at.
  auto args = codex ? Result<std::vector<std::string>>(codex_args(loadout, wd))
                    : prepare_claude_run(loadout, workdir, *run, copies);
  if (!args) return fail(std::move(args.error()));

  // An interactive claude asks whether to add the skills folder, and starts
  // without it on the default answer: the script says so first, unless the
  // user's own trust covers the folder already.
  std::string notice;
  const std::string skills_root = path_text(run_dir / kSkillsRoot);
  if (!codex && !wait_for_enter && !copies.empty() && !claude_trusts(home_dir(), skills_root)) {
    notice = skills_folder_notice(copies.size(), skills_root);
  }

  const bool posix = kind == platform::ScriptKind::kPosixShell;
  // codex.cmd would run through cmd.exe, which reads every argument again:
  // on Windows codex runs as node on the entry script the batch file names.
  if (!posix && loadout.agent == "codex") {
    auto entry = codex_node_entry();
    if (!entry) return fail(std::move(entry.error()));
    exe = path_text(entry->node);
    args->insert(args->begin(), path_text(entry->script));
  }
  const std::string run_text = path_text(run_dir);
  const std::string script =
      posix
          ? build_sh_launch_script(exe, *args, wd, wait_for_enter, notice) +
                sh_removal_line(run_text)
          : build_launch_script(exe, *args, wd, wait_for_enter, notice) + ps_removal_line(run_text);
  const fs::path script_name = kRuntimeDir / platform::launcher_script_name();
  if (auto written = run->write_file(script_name, script, platform::FileMode::kPrivateExecutable);
      !written) {
    return fail("launcher: " + written.error());
  }
  // The terminal is given the script by path: that path must still lead to
  // the run directory just written, and be one the system can open.
  if (!run->still_in_place()) {
    return fail("launch dir: " + run_text + " was replaced during the launch");
  }
  const fs::path script_path = run_dir / script_name;
  if (auto reached = platform::item_status(script_path); !reached) {
    return fail("launcher: " + reached.error());
  }

  if (auto opened = platform::open_terminal(script_path, workdir, wd); !opened) {
    return fail("Failed to start terminal: " + opened.error());
  }
  return loadout.agent + " launched in " + wd;
}

}  // namespace morvane
