// How a Windows launch runs codex without cmd.exe. npm installs codex as
// codex.cmd, a batch file that runs node on the package's entry script.
// Through cmd.exe every argument would be read a second time: %VAR% is
// expanded even in quotes, & | < > ^ outside them are its own syntax (a
// prompt "A&B" would run B), and a line feed ends the command. So the
// launch finds the entry script the batch file names and runs node on it,
// and every argument reaches codex by the same rule as claude's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane {

// The entry script an npm batch launcher runs: the quoted "%dp0%\…" (or,
// from older npm, "%~dp0\…") path right before the "%*" that passes the
// arguments on, relative to the batch file's folder. Nothing when the text
// holds no such path, or one that leaves the folder or uses a variable.
std::optional<std::string> npm_shim_entry(std::string_view batch_text);

// What the script runs for codex: node and, as its first argument, the
// entry script.
struct NodeEntry {
  std::filesystem::path node;
  std::filesystem::path script;
};

// For the npm batch launcher `shim`: the node.exe beside it if there is one
// (as the batch file prefers), else the one on the program search; and the
// entry script it names, which must be a regular file. Errors: "read
// {shim}: {error}", "{shim} names no Node entry script", "codex entry
// script not found: {path}", "node.exe not found for {shim}".
[[nodiscard]] Result<NodeEntry> npm_node_entry(const std::filesystem::path& shim);

// The same for codex.cmd as the program search finds it. Error: "codex.cmd
// not found", or one of npm_node_entry's.
[[nodiscard]] Result<NodeEntry> codex_node_entry();

}  // namespace morvane
