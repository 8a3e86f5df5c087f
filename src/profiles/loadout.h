// A loadout is a saved launch profile: which agent to start, where, with
// which skills and MCP servers. These records travel as JSON in three places
// (the profiles file, the "profile" argument of a save, the list answer), and
// every reader below follows one set of rules with one set of error texts.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace morvane {

// One skill chosen in a loadout. JSON keys: "name", "scope", "plugin",
// "path"; "name" and "scope" are required.
struct SkillRef {
  std::string name{};
  std::string scope{};                  // "personal", "project" or "plugin" (not checked)
  std::optional<std::string> plugin{};  // the plugin that provides the skill
  std::string path{};                   // the skill's directory as the scan listed it

  bool operator==(const SkillRef&) const = default;
};

// One MCP server chosen in a loadout. JSON keys: "name", "scope",
// "sourcePath"; "name" and "scope" are required.
struct McpRef {
  std::string name{};
  std::string scope{};
  std::string source_path{};  // "sourcePath"

  bool operator==(const McpRef&) const = default;
};

// A launch profile. JSON keys in field order: "id", "name", "note", "agent",
// "workdir", "skills", "mcps", "model", "effort", "prompt", "skipPerms",
// "builtin"; "id", "name" and "agent" are required. Texts are kept exactly
// as read: nothing is trimmed or checked here.
struct Loadout {
  std::string id{};
  std::string name{};
  std::string note{};
  std::string agent{};  // "claude" or "codex", checked only when saving
  std::string workdir{};
  std::vector<SkillRef> skills{};
  std::vector<McpRef> mcps{};
  std::optional<std::string> model{};  // absent, empty and non-empty stay distinct
  std::optional<std::string> effort{};
  std::optional<std::string> prompt{};
  bool skip_perms = false;  // "skipPerms"
  bool builtin = false;     // true on the built-in templates

  bool operator==(const Loadout&) const = default;
};

// Read one record from a parsed JSON value: an object (its keys visited in
// ascending byte order, as a parsed object holds them) or an array of the
// fields in field order. The error is the reason text alone, for example
// "missing field `agent`" or "invalid type: integer `7`, expected a string".
[[nodiscard]] Result<Loadout> loadout_from_json(const nlohmann::json& value);
[[nodiscard]] Result<SkillRef> skill_ref_from_json(const nlohmann::json& value);
[[nodiscard]] Result<McpRef> mcp_ref_from_json(const nlohmann::json& value);

// Reads JSON text holding exactly one array of loadouts, with only JSON
// whitespace around it (a byte-order mark is refused). Object keys are
// visited in the order of the text, so a repeated key fails with
// "duplicate field `{key}`". The error also covers malformed JSON.
[[nodiscard]] Result<std::vector<Loadout>> loadouts_from_json_text(std::string_view text);

// The field number (0 to 11) of a `Loadout` key, compared byte for byte, or
// nothing when the key matches no field and is to be skipped.
std::optional<std::size_t> loadout_field_index(std::string_view key);

// The compact form: no whitespace between tokens. Never fails.
std::string loadouts_to_json(const std::vector<Loadout>& loadouts);

// The pretty form of the profiles file: two-space indentation, every key in
// field order, absent optional texts as null, no line break at the end.
std::string loadouts_to_pretty_json(const std::vector<Loadout>& loadouts);

}  // namespace morvane
