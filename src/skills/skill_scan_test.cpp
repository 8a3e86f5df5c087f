/*
 * Tests the catalogue end to end. ScanFixture gives each test a temporary home and a working
 * directory outside any project, so scan_all_skills sees only what the test writes. Skills get a
 * one-line front matter, and plugin lists are written by hand with paths escaped through
 * json_path. Results are compared as name/scope/plugin strings. Table tests cover
 * parse_plugin_list's strictness, the lower-cased byte order of names, and the exact JSON text.
 */
#include "skills/skill_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TempHome;
using testing::write_file;

void make_skill(const fs::path& dir, std::string_view name) {
  write_file(dir / "SKILL.md", "---\nname: " + std::string(name) + "\n---\n");
}

// A path inside a JSON string: a Windows path's backslashes are escaped.
std::string json_path(const fs::path& path) {
  // Dumping the path as a JSON string and removing the two quote characters leaves an escaped body
  // that can be spliced into hand-written JSON.
  const std::string quoted = nlohmann::json(path.string()).dump();
  return quoted.substr(1, quoted.size() - 2);
}

// Flattens each record to name/scope/plugin, with - for no plugin, so a whole ordering compares in
// one assertion.
std::vector<std::string> names_and_scopes(const std::vector<SkillInfo>& skills) {
  std::vector<std::string> out;
  for (const SkillInfo& s : skills)
    out.push_back(s.name + "/" + s.scope + "/" + s.plugin.value_or("-"));
  return out;
}

// A home, a working directory with no project above it, and nothing else.
struct ScanFixture : ::testing::Test {
  TempHome home;
  TempDir outside;
  // Declared after outside, so it is built once the directory exists and destroyed before it.
  testing::ScopedCwd cwd{outside.path()};

  void write_plugins(std::string_view json) {
    write_file(home / ".claude/plugins/installed_plugins.json", json);
  }
};

// Names that are not ASCII arrive whole from the listing and lead back to
// the same folder (on Windows through UTF-16).
TEST_F(ScanFixture, NamesBeyondAsciiAreFoundAndRead) {
  const fs::path dir = home.path() / ".claude" / "skills" / fs::path(u8"\u00E9t\u00E9");
  write_file(dir / "SKILL.md", "---\nname: \xC3\xA9t\xC3\xA9\ndescription: summer\n---\n");
  write_file(dir / "notes.txt", "12345");
  const auto skills = scan_all_skills();
  ASSERT_EQ(skills.size(), 1u);
  EXPECT_EQ(skills[0].name, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(skills[0].description, "summer");
  EXPECT_EQ(skills[0].file_count, 2u);
}

TEST_F(ScanFixture, NothingAnywhereIsTheEmptyList) {
  const auto skills = scan_all_skills();
  // A marker above the temp directory would make a project root; it holds no skills.
  EXPECT_TRUE(skills.empty());
  EXPECT_EQ(skills_to_json(skills), "[]");
}

TEST_F(ScanFixture, RootsInOrderThenSortedByLowerCasedName) {
  make_skill(home / ".claude/skills/b", "Beta");
  make_skill(home / ".claude/skills/same", "SAME");
  // The .git folder is what makes proj count as a project root once the working directory moves
  // inside it.
  fs::create_directories(outside / "proj" / ".git");
  make_skill(outside / "proj/.claude/skills/p", "Zed");
  make_skill(outside / "proj/.claude/skills/s", "same");
  make_skill(outside / "inst/z/skills/a", "alpha");
  make_skill(outside / "inst/z/skills/s", "Same");
  make_skill(outside / "inst/a/skills/s", "sAme");
  // Keys in the file out of order; visited in byte order (upper case first).
  write_plugins(R"({"plugins": {
      "zeta@market": [{"installPath": ")" +
                json_path(outside / "inst/z") + R"("}],
      "Alpha@market": [{"installPath": ")" +
                json_path(outside / "inst/a") + R"("}]}})");
  // The working directory moves only now, after all the files are written.
  testing::ScopedCwd in_project(outside / "proj");
  // alpha, beta, same and zed come in lower-cased order. The four names equal to "same" keep scan
  // order: personal, project, then plugin Alpha before zeta, because the plugin keys are visited
  // in byte order.
  EXPECT_EQ(names_and_scopes(scan_all_skills()),
            (std::vector<std::string>{"alpha/plugin/zeta", "Beta/personal/-", "SAME/personal/-",
                                      "same/project/-", "sAme/plugin/Alpha", "Same/plugin/zeta",
                                      "Zed/project/-"}));
}

// Each plugin entry is scanned on its own; identical install paths are not merged.
TEST_F(ScanFixture, SameInstallPathTwiceListsItsSkillsTwice) {
  make_skill(outside / "inst/skills/x", "x");
  const std::string path = json_path(outside / "inst");
  write_plugins(R"({"plugins": {"a@m": [{"installPath": ")" + path +
                R"("}], "b@m": [{"installPath": ")" + path + R"("}]}})");
  EXPECT_EQ(names_and_scopes(scan_all_skills()),
            (std::vector<std::string>{"x/plugin/a", "x/plugin/b"}));
}

// A relative installPath is used as written, so it resolves against the working directory and the
// record path stays relative.
TEST_F(ScanFixture, RelativeInstallPathIsTakenFromTheWorkingDirectory) {
  make_skill(outside / "rel/skills/x", "x");
  write_plugins(R"({"plugins": {"r": [{"installPath": "rel"}]}})");
  const auto skills = scan_all_skills();
  ASSERT_EQ(skills.size(), 1u);
  EXPECT_EQ(skills[0].path, (fs::path("rel") / "skills" / "x").string());
}

TEST(ParsePluginList, Table) {
  struct Case {
    std::string_view label;
    std::string_view json;
    std::vector<PluginRoot> want;
  };
  // Names are cut at the first "@", and rows come back in key byte order. A BOM, trailing text,
  // invalid UTF-8, a comment, empty input, and any shape other than an object of arrays all give
  // none.
  const Case cases[] = {
      {"names from keys",
       R"({"plugins": {"tools@a@b": [{"installPath": "/t"}], "@x": [{"installPath": "/x"}], "bare": [{"installPath": "/b"}]}})",
       {{"", "/x"}, {"bare", "/b"}, {"tools", "/t"}}},
      {"first qualifying install record",
       R"({"plugins": {"p@m": [1, {"other": 1}, {"installPath": 7}, {"installPath": "/third"}, {"installPath": "/fourth"}]}})",
       {{"p", "/third"}}},
      {"members of other forms skipped",
       R"({"plugins": {"a": {"installPath": "/a"}, "b": [], "c": [{"installPath": null}], "d": [{"installPath": "/d"}]}, "x": 1})",
       {{"d", "/d"}}},
      {"byte order of keys",
       R"({"plugins": {"b": [{"installPath": "2"}], "B": [{"installPath": "1"}], "é": [{"installPath": "3"}]}})",
       {{"B", "1"}, {"b", "2"}, {"é", "3"}}},
      {"top level an array", R"([{"plugins": {}}])", {}},
      {"plugins an array", R"({"plugins": [{"installPath": "/a"}]})", {}},
      {"no plugins", R"({"version": 2})", {}},
      {"byte-order mark", "\xEF\xBB\xBF{\"plugins\": {\"a\": [{\"installPath\": \"/a\"}]}}", {}},
      {"trailing text", R"({"plugins": {"a": [{"installPath": "/a"}]}} x)", {}},
      {"invalid utf-8", "{\"plugins\": {\"a\xFF\": [{\"installPath\": \"/a\"}]}}", {}},
      {"comment", "{\"plugins\": {/* c */ \"a\": [{\"installPath\": \"/a\"}]}}", {}},
      {"empty", "", {}},
      {"deep nesting",
       std::string_view(
           "{\"plugins\": "
           "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}"),
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_plugin_list(c.json), c.want) << c.label;
}

TEST(ReadPluginList, MissingFileIsNoPlugins) {
  TempDir home;
  EXPECT_TRUE(read_plugin_list(home.path()).empty());
  // Once the file exists, the key's "@" suffix is cut from the name.
  write_file(home / ".claude/plugins/installed_plugins.json",
             R"({"plugins": {"a@b": [{"installPath": "/p"}]}})");
  EXPECT_EQ(read_plugin_list(home.path()), (std::vector<PluginRoot>{{"a", "/p"}}));
}

TEST(SkillNameOrder, FullLowerCasingAndBytes) {
  const auto order = [](std::string_view a, std::string_view b) {
    SkillInfo x, y;
    x.name = a;
    y.name = b;
    return skill_name_order(x, y);
  };
  EXPECT_TRUE(order("alpha", "Beta"));
  EXPECT_FALSE(order("Beta", "alpha"));
  // Names equal after lower-casing compare false both ways, so stable_sort keeps their scan order.
  EXPECT_FALSE(order("ALPHA", "alpha"));
  EXPECT_FALSE(order("alpha", "ALPHA"));
  EXPECT_TRUE(order("ab", "abc"));
  EXPECT_TRUE(order("_", "Z"));          // "z" is 0x7A, "_" 0x5F
  EXPECT_TRUE(order("zeta", "Éclair"));  // "é" is U+00E9: after every ASCII letter
  EXPECT_TRUE(order("ΟΔΟΣ", "οδοσ"));    // the final sigma ς sorts before σ
  EXPECT_FALSE(order("οδοσ", "ΟΔΟΣ"));
}

TEST(SkillsToJson, ByteExact) {
  SkillInfo a;
  a.name = "demo \"q\" \\ é\x01";
  a.scope = "personal";
  a.description = "line\nbreak\ttab/slash";
  a.size_bytes = 18446744073709551615u;
  a.size_human = "17592186044416.0 MB";
  a.file_count = 4294967295u;
  a.modified = "—";
  a.modified_ts = 0;
  a.desc_quality = "bad";
  a.path = "C:\\Users\\someone\\.claude\\skills\\demo";
  SkillInfo b = a;
  b.scope = "plugin";
  b.plugin = "tools";
  b.allowed_tools = "Read, Grep";
  EXPECT_EQ(
      skills_to_json({a, b}),
      "[{\"name\":\"demo \\\"q\\\" \\\\ é\\u0001\",\"scope\":\"personal\",\"plugin\":null,"
      "\"description\":\"line\\nbreak\\ttab/slash\",\"allowed_tools\":null,"
      "\"size_bytes\":18446744073709551615,\"size_human\":\"17592186044416.0 MB\","
      "\"file_count\":4294967295,\"modified\":\"—\",\"modified_ts\":0,\"desc_quality\":\"bad\","
      "\"path\":\"C:\\\\Users\\\\someone\\\\.claude\\\\skills\\\\demo\"},"
      "{\"name\":\"demo \\\"q\\\" \\\\ é\\u0001\",\"scope\":\"plugin\",\"plugin\":\"tools\","
      "\"description\":\"line\\nbreak\\ttab/slash\",\"allowed_tools\":\"Read, Grep\","
      "\"size_bytes\":18446744073709551615,\"size_human\":\"17592186044416.0 MB\","
      "\"file_count\":4294967295,\"modified\":\"—\",\"modified_ts\":0,\"desc_quality\":\"bad\","
      "\"path\":\"C:\\\\Users\\\\someone\\\\.claude\\\\skills\\\\demo\"}]");
  // Parsing the output back checks that the hand-built text is valid JSON and that the name
  // survives unchanged.
  const auto parsed = nlohmann::json::parse(skills_to_json({b}));
  EXPECT_EQ(parsed[0]["name"], a.name);
}

}  // namespace
}  // namespace morvane
