/*
 * Tests reading the entry script from npm launcher texts, and resolving node and the script on
 * disk from a launcher written into a temporary folder, through each of npm_node_entry's errors in
 * turn and through the program search.
 */
#include "launch/codex_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path_text.h"
#include "testing/npm_codex_shim.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using testing::kNpmCodexEntry;
using testing::kNpmCodexShim;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

TEST(NpmShimEntry, TheScriptTheArgumentsArePassedTo) {
  struct Case {
    const char* what;
    std::string_view text;
    const char* entry;  // nullptr: none
  };
  // The older launcher holds the path twice and the last call wins; the rest fail on one rule
  // each: no quoted path before "%*", a ".." component, a variable, a path without the folder
  // prefix, and a quote broken by a line break.
  const Case cases[] = {
      {"npm's launcher", kNpmCodexShim, "node_modules\\@openai\\codex\\bin\\codex.js"},
      {"an older launcher, two calls alike",
       "@IF EXIST \"%~dp0\\node.exe\" (\r\n"
       "  \"%~dp0\\node.exe\"  \"%~dp0\\node_modules\\x\\cli.js\" %*\r\n"
       ") ELSE (\r\n  node  \"%~dp0\\node_modules\\x\\cli.js\" %*\r\n)\r\n",
       "node_modules\\x\\cli.js"},
      {"no script before the arguments", "@echo off\r\ncodex.exe %*\r\n", nullptr},
      {"a path out of the folder", "\"%_prog%\" \"%dp0%\\..\\evil.js\" %*\r\n", nullptr},
      {"a variable in the path", "\"%_prog%\" \"%dp0%\\%X%.js\" %*\r\n", nullptr},
      {"a path of its own", "node \"C:\\tools\\cli.js\" %*\r\n", nullptr},
      {"a quote across lines", "\"%dp0%\\a\r\nb.js\" %*\r\n", nullptr},
      {"empty", "", nullptr},
  };
  for (const Case& c : cases) {
    const auto entry = npm_shim_entry(c.text);
    if (c.entry == nullptr) {
      EXPECT_EQ(entry, std::nullopt) << c.what;
    } else {
      EXPECT_EQ(entry, std::optional<std::string>(c.entry)) << c.what;
    }
  }
  // Pins the shared fixture to the entry that npm's launcher names.
  EXPECT_EQ(kNpmCodexEntry, "node_modules\\@openai\\codex\\bin\\codex.js");
}

// An npm global folder: codex.cmd, the package's entry script and, when
// `with_node`, node.exe beside them.
fs::path write_npm_folder(const fs::path& dir, bool with_node) {
  write_file(dir / "codex.cmd", kNpmCodexShim);
  write_file(dir / "node_modules/@openai/codex/bin/codex.js", "// entry\n");
  if (with_node) write_file(dir / "node.exe", "");
  // Sets the launcher's permissions to owner read, write and execute only, as is done below for
  // the node.exe on the search path.
  fs::permissions(dir / "codex.cmd", fs::perms::owner_all);
  return dir / "codex.cmd";
}

TEST(NpmNodeEntry, NodeBesideTheLauncherElseOnThePathAndTheScriptItNames) {
  TempDir tmp;
  const fs::path script = tmp / "npm" / "node_modules" / "@openai" / "codex" / "bin" / "codex.js";
  const fs::path shim = write_npm_folder(tmp / "npm", true);
  auto entry = npm_node_entry(shim);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(path_text(entry->node), path_text(tmp / "npm" / "node.exe"));
  EXPECT_EQ(path_text(entry->script), path_text(script));

  // With node.exe gone from the launcher's folder, the one on PATH is used.
  fs::remove(tmp / "npm/node.exe");
  write_file(tmp / "nodejs/node.exe", "");
  fs::permissions(tmp / "nodejs/node.exe", fs::perms::owner_all);
  {
    ScopedEnv path("PATH", path_text(tmp / "nodejs"));
    entry = npm_node_entry(shim);
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(path_text(entry->node), path_text(tmp / "nodejs" / "node.exe"));
  }
  // Each step below breaks one more thing, and npm_node_entry checks reading, the named path, the
  // script and then node in that order, so each error is the first check still failing: node while
  // the script exists, then the script once it is removed.
  ScopedEnv path("PATH", path_text(tmp / "empty"));
  EXPECT_EQ(npm_node_entry(shim).error(), "node.exe not found for " + path_text(shim));
  fs::remove(script);
  EXPECT_EQ(npm_node_entry(shim).error(), "codex entry script not found: " + path_text(script));
  write_file(shim, "@echo off\r\ncodex.exe %*\r\n");
  EXPECT_EQ(npm_node_entry(shim).error(), path_text(shim) + " names no Node entry script");
  fs::remove(shim);
  // A missing launcher fails at reading, with the reader's own message after the prefix.
  EXPECT_TRUE(npm_node_entry(shim).error().starts_with("read " + path_text(shim) + ": "));
}

TEST(CodexNodeEntry, FoundThroughTheProgramSearch) {
  TempDir tmp;
  write_npm_folder(tmp / "npm", true);
  {
    ScopedEnv path("PATH", path_text(tmp / "npm"));
    const auto entry = codex_node_entry();
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(path_text(entry->node), path_text(tmp / "npm" / "node.exe"));
  }
  // Never from the current directory.
  testing::ScopedCwd cwd(tmp / "npm");
  // With the launcher's folder as the current directory but not on PATH, codex.cmd is not found.
  ScopedEnv path("PATH", path_text(tmp / "empty"));
  EXPECT_EQ(codex_node_entry().error(), "codex.cmd not found");
}

}  // namespace
}  // namespace morvane
