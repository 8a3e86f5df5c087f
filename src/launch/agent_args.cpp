/*
 * Builds the agent program name and its argument list from a loadout. A prompt counts only when it
 * is not blank, while a model or effort counts whenever it is non-empty; either way the value is
 * passed untouched.
 */
#include "launch/agent_args.h"

#include "text/unicode.h"

namespace morvane {
namespace {

bool given(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

bool prompt_given(const std::optional<std::string>& prompt) {
  return prompt && !text::is_blank(*prompt);
}

std::string_view agent_executable(std::string_view agent, platform::ScriptKind kind) {
  // Only the PowerShell script kind selects the Windows names.
  const bool windows = kind == platform::ScriptKind::kPowerShell;
  if (agent == "codex") return windows ? "codex.cmd" : "codex";
  return windows ? "claude.exe" : "claude";
}

std::vector<std::string> claude_args(const Loadout& loadout, std::string_view skills_root,
                                     std::string_view settings_file, std::string_view mcp_config) {
  // The nine arguments every claude run gets; with model, effort, skip and prompt all added the
  // list reaches 17.
  std::vector<std::string> args = {"--setting-sources",  "project",
                                   "--add-dir",          std::string(skills_root),
                                   "--settings",         std::string(settings_file),
                                   "--mcp-config",       std::string(mcp_config),
                                   "--strict-mcp-config"};
  if (given(loadout.model)) args.insert(args.end(), {"--model", *loadout.model});
  if (given(loadout.effort)) args.insert(args.end(), {"--effort", *loadout.effort});
  if (loadout.skip_perms) args.emplace_back("--dangerously-skip-permissions");
  // The prompt comes after "--" and last, so a prompt such as "-x" is taken as text.
  if (prompt_given(loadout.prompt)) args.insert(args.end(), {"-p", "--", *loadout.prompt});
  return args;
}

std::vector<std::string> codex_args(const Loadout& loadout, std::string_view workdir) {
  const bool prompt = prompt_given(loadout.prompt);
  std::vector<std::string> args;
  // Without a prompt codex runs interactively, with no "exec" subcommand.
  if (prompt) args.insert(args.end(), {"exec", "--skip-git-repo-check"});
  args.insert(args.end(), {"-C", std::string(workdir)});
  if (given(loadout.model)) args.insert(args.end(), {"-m", *loadout.model});
  if (loadout.skip_perms) args.emplace_back("--dangerously-bypass-approvals-and-sandbox");
  if (prompt) args.insert(args.end(), {"--", *loadout.prompt});
  return args;
}

}  // namespace morvane
