/*
 * Checks a working directory against the table of project files, and refuses a launch that is
 * unattended and unconfirmed when any of those files is present. check_trust asks runs_unattended
 * first, then scans with preflight_workdir and joins the labels it finds.
 */
#include "launch/preflight.h"

#include <filesystem>

#include "launch/agent_args.h"
#include "platform/fs.h"
#include "platform/path_text.h"

namespace morvane {

std::vector<std::string> preflight_workdir(std::string_view dir) {
  std::vector<std::string> labels;
  const std::filesystem::path base = platform::path_from_text(dir);
  for (const PreflightFile& row : PREFLIGHT_FILES) {
    if (platform::file_kind(base / row.relative_path) != platform::FileKind::kMissing) {
      labels.emplace_back(row.label);
    }
  }
  return labels;
}

bool runs_unattended(const Loadout& loadout) {
  return loadout.skip_perms || prompt_given(loadout.prompt);
}

Result<void> check_trust(const Loadout& loadout, std::string_view workdir, bool confirmed) {
  // Confirmed or attended launches return success before anything is checked, so only this path
  // reads the filesystem.
  if (confirmed || !runs_unattended(loadout)) return {};
  const std::vector<std::string> labels = preflight_workdir(workdir);
  if (labels.empty()) return {};
  std::string joined;
  for (const std::string& label : labels) {
    // Separators go only between labels, so {"CLAUDE.md","Project MCP"} becomes "CLAUDE.md,
    // Project MCP".
    if (!joined.empty()) joined += ", ";
    joined += label;
  }
  return fail("Trust required: " + std::string(workdir) + " contains " + joined +
              " \u2014 launch with -p/skip-perms refused without confirmation.");
}

}  // namespace morvane
