#include "launch/launch_agent.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "launch/agent_args.h"
#include "launch/codex_entry.h"
#include "launch/launch_script.h"
#include "launch/preflight.h"
#include "launch/skill_copy.h"
#include "mcp/mcp_config.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/fs.h"
#include "platform/path_text.h"
#include "platform/terminal.h"
#include "profiles/home_dir.h"
#include "skills/project_root.h"
#include "skills/skill_scan.h"
#include "text/unicode.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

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

Result<void> copy_chosen_skills(const std::vector<SkillRef>& refs, const fs::path& skills_dir) {
  if (refs.empty()) return {};
  const std::vector<SkillInfo> skills = scan_all_skills();
  for (const SkillRef& ref : refs) {
    const SkillInfo* skill = find_skill(skills, ref);
    if (!skill) return fail("Skill not found: " + ref.name);
    auto name = skill_dir_name(skill->path);
    if (!name) return fail(std::move(name.error()));
    std::uint32_t files = 0;
    std::uint64_t bytes = 0;
    if (auto copied = copy_skill_dir(platform::path_from_text(skill->path),
                                     skills_dir / platform::path_from_text(*name), 0, files, bytes);
        !copied) {
      return copied;
    }
  }
  return {};
}

Result<void> write_mcp_config(const fs::path& workdir, const std::vector<McpRef>& refs,
                              const fs::path& file) {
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
  if (auto written = platform::write_whole_file(file, *text, platform::FileMode::kPrivate);
      !written) {
    return fail("mcp.json: " + written.error());
  }
  return {};
}

// Fills a claude run with its skills folder, the chosen skills and the MCP
// configuration, and answers claude's arguments.
Result<std::vector<std::string>> prepare_claude_run(const Loadout& loadout, const fs::path& workdir,
                                                    const fs::path& run_dir) {
  const fs::path skills_root = run_dir / "skills-root";
  const fs::path skills_dir = skills_root / ".claude" / "skills";
  if (auto made = platform::make_directories(skills_dir); !made) {
    return fail("skills dir: " + made.error());
  }
  if (auto copied = copy_chosen_skills(loadout.skills, skills_dir); !copied) {
    return fail(std::move(copied.error()));
  }
  const fs::path mcp_file = run_dir / "runtime" / "mcp.json";
  if (auto written = write_mcp_config(workdir, loadout.mcps, mcp_file); !written) {
    return fail(std::move(written.error()));
  }
  return claude_args(loadout, path_text(skills_root), path_text(mcp_file));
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

  // Made absolute, so the agent, which runs in the working directory, finds
  // its skills and servers even when the home directory is a relative path.
  const fs::path launch_root = home_dir() / ".morvane" / "launch";
  fs::path run_dir = launch_root / make_run_id(platform::unix_now_ns(), platform::process_id());
  std::error_code ec;
  if (fs::path absolute = fs::absolute(run_dir, ec); !ec) run_dir = std::move(absolute);
  if (auto made = platform::make_directories(run_dir); !made) {
    return fail("launch dir: " + made.error());
  }
  const fs::path runtime = run_dir / "runtime";
  if (auto made = platform::make_directories(runtime); !made) {
    return fail("runtime dir: " + made.error());
  }
  // Nothing reads the lock; a failure to write it does not matter.
  (void)platform::write_whole_file(runtime / ".lock", std::to_string(now_secs()));

  const platform::ScriptKind kind = platform::launcher_script_kind();
  std::string exe(agent_executable(loadout.agent, kind));
  const bool wait_for_enter = prompt_given(loadout.prompt);

  // codex gets no skills root and no server file: its loadout lists are not
  // looked at.
  auto args = loadout.agent == "codex" ? Result<std::vector<std::string>>(codex_args(loadout, wd))
                                       : prepare_claude_run(loadout, workdir, run_dir);
  if (!args) return fail(std::move(args.error()));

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
      posix ? build_sh_launch_script(exe, *args, wd, wait_for_enter) + sh_removal_line(run_text)
            : build_launch_script(exe, *args, wd, wait_for_enter) + ps_removal_line(run_text);
  const fs::path script_path = runtime / platform::launcher_script_name();
  if (auto written =
          platform::write_whole_file(script_path, script, platform::FileMode::kPrivateExecutable);
      !written) {
    return fail("launcher: " + written.error());
  }

  if (auto opened = platform::open_terminal(script_path, workdir, wd); !opened) {
    return fail("Failed to start terminal: " + opened.error());
  }
  return loadout.agent + " launched in " + wd;
}

}  // namespace morvane
