// The launch of a loadout: a fresh run directory holding copies of exactly
// the chosen skills, an MCP configuration of exactly the chosen servers and
// the launcher script, and a new terminal window that runs the script. The
// script removes the run directory when the agent ends; the program never
// waits for the terminal or the agent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "profiles/loadout.h"

namespace morvane {

// "{ns}-{pid}": the clock in nanoseconds since 1970 (0 when it reads
// earlier) and the process id, so every launch has its own run directory.
std::string make_run_id(std::int64_t now_ns, std::uint32_t pid);

// The folder name of a skill's copy: the last component of its directory
// (a trailing separator does not count). Fails with "Unsafe skill directory
// name: {path}" when there is none, or it is ".", "..", or holds "/" or "\".
[[nodiscard]] Result<std::string> skill_dir_name(const std::string& skill_path);

// Launches `loadout`'s agent in `workdir_override` when that is present and
// not blank (taken exactly as received), else in the loadout's workdir.
// Answers "{agent} launched in {workdir}". The first failure ends the launch
// with its text and removes nothing created before it: "No working directory
// set.", "Working directory does not exist: {dir}", the trust refusal, then,
// before anything is made, "Skill not found: {name}", "Unsafe skill
// directory name: {path}" and "Two chosen skills would share the folder
// {name}: {path} and {path}"; then "launch dir: {error}", "runtime dir:
// {error}", "skills dir: {error}", the texts of copy_skill, "MCP servers
// not isolatable: {names}", "mcp.json: {error}", "settings.json: {error}",
// on Windows for codex the texts of codex_node_entry, "launcher: {error}", "launch dir: {dir} was
// replaced during the launch" and "Failed to start terminal: {error}". Everything below the run
// directory is made without following a link. Runs on the calling thread;
// keeps no state between calls.
[[nodiscard]] Result<std::string> launch_agent(const Loadout& loadout,
                                               const std::optional<std::string>& workdir_override,
                                               bool confirmed);

}  // namespace morvane
