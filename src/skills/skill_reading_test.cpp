/*
 * Tests the skill-file readers with tables and temporary trees: front-matter parsing, both the
 * YAML reading and the line-by-line fallback, the bounded read of a SKILL.md, value unquoting,
 * description grading, size text, directory statistics, and the scan of one skill root. Each table
 * test runs every row through one function and labels a failure with the row's label or input. The
 * filesystem tests build a fresh TempDir, set modification times explicitly, and compare whole
 * records. The permission tests run their check in a forked child through expect_as_unprivileged,
 * so a test runner working as root still meets the denied read.
 */
#include "skills/skill_reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "skills/project_root.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Marks a missing field in the expected FrontMatter rows. A bare {} means every field is absent,
// which is what a rejected block yields.
constexpr std::optional<std::string> kAbsent = std::nullopt;

// One table row: the label printed on failure, the raw file text, and the expected name,
// description and allowed-tools, in that order.
struct FrontMatterCase {
  std::string_view label;
  std::string_view text;
  FrontMatter want;
};

// The rows pin these rules. The block must begin at byte zero with ---, so a BOM, a blank line or
// an invalid byte before it gives nothing. YAML's answer stands when it yields a string. When no
// value is a string, as with a lone numeric name or all-number values, the line reading runs
// instead and keeps the text as written. allowed-tools is kept as a plain string or as a sequence;
// the sequence's string items are trimmed and joined with ", ", and numbers and empty items are
// dropped.
const FrontMatterCase kFrontMatter[] = {
    {"plain",
     "---\nname: demo\ndescription: Shows things\n---\nbody",
     {"demo", "Shows things", kAbsent}},
    {"crlf",
     "---\r\nname: demo\r\ndescription: Shows things\r\n---\r\n",
     {"demo", "Shows things", kAbsent}},
    {"bom before the marker", "\xEF\xBB\xBF---\nname: demo\n---\n", {}},
    {"blank line first", "\n---\nname: demo\n---\n", {}},
    {"no end marker", "---\nname: demo\n--\n", {}},
    {"empty block", "---\n---\n", {}},
    {"invalid bytes before the end marker",
     "---\nname: a\xC3\n---\n\xFF body",
     {"a\uFFFD", kAbsent, kAbsent}},
    {"invalid byte before the opening marker", "\xFF---\nname: a\n---\n", {}},
    {"four hyphens open", "----\nname: demo\n---\n", {"demo", kAbsent, kAbsent}},
    {"end marker with text after it", "---\nname: demo\n---- more\n", {"demo", kAbsent, kAbsent}},
    {"values trimmed",
     "---\nname: '  demo  '\ndescription: \"\\u2003Tabbed\\t\"\n---\n",
     {"demo", "Tabbed", kAbsent}},
    {"number name falls back to lines", "---\nname: 123\n---\n", {"123", kAbsent, kAbsent}},
    {"number name beside a string keeps yaml",
     "---\nname: 123\ndescription: Lists files\n---\n",
     {kAbsent, "Lists files", kAbsent}},
    {"yaml rejects, lines read",
     "---\nname: summary\ndescription: Use when: the user asks for a summary\n---\n",
     {"summary", "Use when: the user asks for a summary", kAbsent}},
    {"folded block scalar",
     "---\nname: demo\ndescription: >\n  Reads files\n  and more.\n---\n",
     {"demo", "Reads files and more.", kAbsent}},
    {"literal block scalar in the line reading",
     "---\nname: a: b\ndescription: |\n  Reads files\n---\n",
     {"a: b", "|", kAbsent}},
    {"tagged values count",
     "--- !doc\nname: !!str demo\ndescription: !x Tagged text\n---\n",
     {"demo", "Tagged text", kAbsent}},
    {"a string by its tag", "---\nname: !!str 123\n---\n", {"123", kAbsent, kAbsent}},
    {"two tags on one node, lines read",
     "---\nname: !x !!str demo\n---\n",
     {"!x !!str demo", kAbsent, kAbsent}},
    {"tools sequence",
     "---\nallowed-tools:\n  - Read\n  - \" Grep \"\n  - 7\n  - ''\n  - !t Bash\n---\n",
     {kAbsent, kAbsent, "Read, Grep, Bash"}},
    {"tools string kept whole",
     "---\nname: d\nallowed-tools: Read,Grep  Bash\n---\n",
     {"d", kAbsent, "Read,Grep  Bash"}},
    {"tools empty sequence", "---\nname: d\nallowed-tools: []\n---\n", {"d", kAbsent, kAbsent}},
    {"tools empty value", "---\nname: d\nallowed-tools:\n---\n", {"d", kAbsent, kAbsent}},
    {"tools tagged", "---\nname: d\nallowed-tools: !x [Read]\n---\n", {"d", kAbsent, kAbsent}},
    {"tools mapping", "---\nname: d\nallowed-tools: {Read: 1}\n---\n", {"d", kAbsent, kAbsent}},
    {"nested key is not top level",
     "---\nmeta:\n  name: inner\ndescription: Outer one\n---\n",
     {kAbsent, "Outer one", kAbsent}},
    {"keys are case-sensitive", "---\nName: X\ndescription: D\n---\n", {kAbsent, "D", kAbsent}},
    {"document not a mapping, lines read", "---\n- name: x\n---\n", {kAbsent, kAbsent, kAbsent}},
    {"all numbers, lines read",
     "---\nname: 1\ndescription: 2.5\nallowed-tools: true\n---\n",
     {"1", "2.5", "true"}},
};

// Compares with FrontMatter's operator==, so every field must match, including absent versus
// empty.
TEST(ReadFrontMatter, Table) {
  for (const auto& c : kFrontMatter) EXPECT_EQ(read_front_matter(c.text), c.want) << c.label;
}

// The line reading, reached through blocks that YAML rejects (a tab indent).
const FrontMatterCase kLineReading[] = {
    {"quotes and indent", "---\n\tx\n  name: 'demo'\n---\n", {"demo", kAbsent, kAbsent}},
    {"unpaired double quote",
     "---\n\tx\ndescription: \"Reads all\n---\n",
     {kAbsent, "Reads all", kAbsent}},
    {"later line wins",
     "---\n\tx\ndescription: one\ndescription: two\n---\n",
     {kAbsent, "two", kAbsent}},
    {"bare keys are present and empty",
     "---\n\tx\nname:\nallowed-tools:\n---\n",
     {"", kAbsent, ""}},
    {"blank before colon sets nothing", "---\n\tx\nname : a\nName: b\n---\n", {}},
    {"nested keys take part",
     "---\n\tx\nmeta:\n    description: inner\n---\n",
     {kAbsent, "inner", kAbsent}},
    {"crlf dropped", "---\r\n\tx\r\nname: d\r\n---\r\n", {"d", kAbsent, kAbsent}},
    {"repeated yaml key", "---\nname: a\nname: b\n---\n", {"b", kAbsent, kAbsent}},
};

// Each row starts with a tab-indented line so that YAML rejects the block. The rows then show the
// line reading's rules: a later key overrides an earlier one, a key with nothing after its colon
// is present but empty, a blank before the colon or a different case matches nothing, indented
// keys still count, an unpaired quote is stripped, and CR is dropped. The last row has no tab, and
// still yields the later of two repeated keys.
TEST(ReadFrontMatter, LineReading) {
  for (const auto& c : kLineReading) EXPECT_EQ(read_front_matter(c.text), c.want) << c.label;
}

// A SKILL.md is read as far as its front matter goes, never past a megabyte:
// a long body costs nothing, and a block that has not ended by then is none.
TEST(ReadFrontMatterBytes, StopsAtTheBlockOrTheBound) {
  TempDir tmp;
  const std::string block = "---\nname: big\ndescription: Use when the body is long.\n---\n";
  // 4 << 20 makes a 4 MiB body, four times past the bound, so the read has to stop at the end
  // marker to stay small.
  write_file(tmp / "body.md", block + std::string(std::size_t{4} << 20, 'b'));
  const std::string body = read_front_matter_bytes(tmp / "body.md");
  // Staying under 64 KiB shows that the read stopped soon after the block, not at the megabyte
  // bound.
  EXPECT_LT(body.size(), std::size_t{65536});
  EXPECT_EQ(read_front_matter(body).name, "big");

  write_file(tmp / "plain.md", "no front matter\n" + std::string(std::size_t{4} << 20, 'b'));
  // A file with no opening marker also stops early instead of reading on to the bound.
  EXPECT_LT(read_front_matter_bytes(tmp / "plain.md").size(), std::size_t{65536});

  // The end marker's last byte is the last one read, or one too many.
  const std::string head = "---\nname: edge\n";
  // head, fill and "\n---" come to exactly MAX_FRONT_MATTER_READ_BYTES, so the final "\n" is the
  // first byte left unread and the marker's last hyphen is the last byte read.
  const std::size_t fill = MAX_FRONT_MATTER_READ_BYTES - head.size() - 4;
  write_file(tmp / "edge.md", head + std::string(fill, 'a') + "\n---\n");
  EXPECT_EQ(read_front_matter(read_front_matter_bytes(tmp / "edge.md")).name, "edge");
  // One more fill byte pushes the last hyphen past the bound. The read returns exactly the bound
  // and has no complete end marker, so nothing is read.
  write_file(tmp / "past.md", head + std::string(fill + 1, 'a') + "\n---\n");
  const std::string past = read_front_matter_bytes(tmp / "past.md");
  EXPECT_EQ(past.size(), MAX_FRONT_MATTER_READ_BYTES);
  EXPECT_EQ(read_front_matter(past), FrontMatter{});

  // A missing path and a directory both come back as the empty string rather than an error.
  EXPECT_EQ(read_front_matter_bytes(tmp / "none.md"), "");
  EXPECT_EQ(read_front_matter_bytes(tmp.path()), "");
}

// The rows show that surrounding blanks are trimmed and one matching pair of quotes comes off. A
// double-quoted value is unwrapped again, so "'x'" gives x, while a single-quoted one is not, so
// '"x"' keeps its double quotes. A lone leading double quote is dropped, blanks inside the quotes
// are trimmed, and backslash escapes stay as written.
TEST(UnquoteValue, Table) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  'demo' ", "demo"},
      {"\"demo\"", "demo"},
      {"\"demo", "demo"},
      {"\"\"x\"\"", "x"},
      {"'say \"hi\"'", "say \"hi\""},
      {"\"'x'\"", "x"},
      {"'\"x\"'", "\"x\""},
      {"\" padded \"", "padded"},
      {"a\\nb", "a\\nb"},
      {"", ""},
      {"\"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(unquote_value(in), want) << in;
}

// The rows fix the bands. Fewer than 25 bytes or fewer than four words is bad. Good needs at least
// 60 bytes plus some signal in the text, so a 59-byte text with a signal stays warn, and so does a
// long text without one. Surrounding blanks are not counted, as the padded last row still grades
// warn.
TEST(GradeDescription, Table) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Formats code.", "bad"},
      {"Keeps the changelog tidy and short", "warn"},
      {"Formats source code in several languages and repairs indentation", "warn"},
      {"Use when the user asks to summarise a meeting transcript into notes.", "good"},
      {"Summarises meeting transcripts because users need short notes daily.", "good"},
      {"Averyveryverylongwordthatgoesonandonforsixtybytesormorereally three words", "bad"},
      {"", "bad"},
      {"   \t  ", "bad"},
      // 24 bytes, five words; 25 bytes, four words.
      {"aaaa bbbb cccc dddd eeee", "bad"},
      {"aaaaa bbbbb ccccc ddddddd", "warn"},
      // 59 and 60 bytes with a signal.
      {"Whenever the build breaks this restores the last good state", "warn"},
      {"Whenever the build breaks, this restores the last good state", "good"},
      {"Runs the formatter over every changed source file in the tree", "good"},
      {"Renders the README.md of a package into a preview window now", "good"},
      {"Splits large diffs into reviewable chunks on main/feature bra", "good"},
      {"TRIGGERED ON DEMAND BY THE RELEASE MANAGER DURING EACH FREEZE", "good"},
      {"   Whenever the build breaks this restores the last good state  ", "warn"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(grade_description(in), want) << in;
}

// Under 1024 the result is whole bytes, and under 1 MiB it is whole KB rounded down (2047 gives 1
// KB). Past that it is MB with one decimal, with no larger unit. 1310720 is 1.25 MiB and shows
// 1.2, while 1835008 is 1.75 MiB and shows 1.8, so exact halves go to the even digit. 1363148 sits
// just under 1.3 MiB and rounds up to 1.3.
TEST(HumanSize, Boundaries) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0 B"},          {1023, "1023 B"},          {1024, "1 KB"},
      {2047, "1 KB"},      {1048575, "1023 KB"},      {1048576, "1.0 MB"},
      {1310720, "1.2 MB"}, {1572864, "1.5 MB"},       {1835008, "1.8 MB"},
      {1363148, "1.3 MB"}, {1073741824, "1024.0 MB"}, {UINT64_MAX, "17592186044416.0 MB"},
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(human_size(bytes), want) << bytes;
}

// Builds a chain d1/d2/…/dN in which level i holds one file f of i bytes, so the count and byte
// sum of the files reached reveal how deep a walk went.
void make_tree(const fs::path& dir, int levels) {
  fs::path p = dir;
  for (int i = 1; i <= levels; ++i) {
    p /= "d" + std::to_string(i);
    write_file(p / "f", std::string(static_cast<std::size_t>(i), 'x'));
  }
}

// Links count as files, sized by the length of their target text, and are never followed, so the
// 100000-byte target and the loop back into tmp add nothing more. A hidden file counts; an empty
// directory adds nothing. That gives six files.
TEST(DirStats, CountsFilesAndLinksFromTheListing) {
  TempDir tmp;
  write_file(tmp / "big", std::string(100000, 'x'));
  const fs::path skill = tmp / "skill";
  write_file(skill / "SKILL.md", "12345");
  write_file(skill / ".hidden", "1");
  write_file(skill / "sub" / "a", "123");
  fs::create_directories(skill / "empty");
  fs::create_symlink(tmp / "big", skill / "link-to-big");
  fs::create_directory_symlink(tmp.path(), skill / "loop");  // never followed
  fs::create_symlink(tmp / "gone", skill / "dangling");
  testing::set_mtime(skill / "SKILL.md", 1000);
  testing::set_mtime(skill / "sub" / "a", 5000);
  testing::set_mtime(skill / ".hidden", 100);
  for (const char* l : {"link-to-big", "loop", "dangling"}) testing::set_mtime(skill / l, 10);

  // A link's size is its stored target path, so the expected total is computed from read_symlink
  // rather than written out.
  const std::uint64_t link_bytes = fs::read_symlink(skill / "link-to-big").native().size() +
                                   fs::read_symlink(skill / "loop").native().size() +
                                   fs::read_symlink(skill / "dangling").native().size();
  const DirStats got = dir_stats(skill, 0);
  EXPECT_EQ(got.file_count, 6u);
  EXPECT_EQ(got.total_bytes, 5u + 1u + 3u + link_bytes);
  // 5000 belongs to sub/a, so the newest time is taken from nested levels too.
  EXPECT_EQ(got.newest_mtime, 5000u);
}

// The second argument is the level of the given directory. From 0, d_i sits at level i; files down
// to d24 count and d25 is never entered, giving 24 files and 1+…+24 = 300 bytes. At 25 the
// directory itself is not read.
TEST(DirStats, StopsAtLevelTwentyFive) {
  TempDir tmp;
  make_tree(tmp.path(), 30);  // level i holds one file of i bytes
  const DirStats got = dir_stats(tmp.path(), 0);
  EXPECT_EQ(got.file_count, 24u);
  EXPECT_EQ(got.total_bytes, 24u * 25u / 2u);
  EXPECT_EQ(dir_stats(tmp.path(), 24).file_count, 0u);  // d1 would be level 25
  EXPECT_EQ(dir_stats(tmp.path(), 25), DirStats{});
  EXPECT_EQ(dir_stats(tmp / "missing", 0), DirStats{});
}

// Files dated before 1970 still add their bytes and their count, but newest_mtime stays 0. An
// mtime of exactly 0 reads the same as none, and 1 is the first value that shows.
TEST(DirStats, TimesBefore1970CountOnlyInSizeAndNumber) {
  TempDir tmp;
  write_file(tmp / "old", "abc");
  write_file(tmp / "older", "de");
  testing::set_mtime(tmp / "old", -1);
  testing::set_mtime(tmp / "older", -86400 * 365);
  EXPECT_EQ(dir_stats(tmp.path(), 0), (DirStats{5, 2, 0}));
  write_file(tmp / "epoch", "");
  testing::set_mtime(tmp / "epoch", 0);
  EXPECT_EQ(dir_stats(tmp.path(), 0), (DirStats{5, 3, 0}));
  testing::set_mtime(tmp / "epoch", 1);
  EXPECT_EQ(dir_stats(tmp.path(), 0).newest_mtime, 1u);
}

// Runs `check` in a child process that cannot read what others may not:
// as root, the child becomes the user nobody first. Passes when it exits 0.
template <class Check>
void expect_as_unprivileged(const fs::path& tree, Check check) {
  // Opens the tree root to others so the child can still list it after dropping privileges; only
  // the entries the test locked stay denied.
  fs::permissions(tree, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // EXPECT_EXIT runs the block in a forked child, so the privilege drop never reaches the test
  // process. Exit 2 marks a failed drop, and 1 a failed check.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::_Exit(check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The walk skips the locked directory's file b in both count and size, and goes on with what it
// can read instead of failing.
TEST(DirStats, UnreadableSubdirectoryContributesZeros) {
  TempDir tmp;
  write_file(tmp / "a", "12");
  write_file(tmp / "locked" / "b", "345");
  fs::permissions(tmp / "locked", fs::perms::none);
  expect_as_unprivileged(tmp.path(), [&] {
    const DirStats got = dir_stats(tmp.path(), 0);
    return got.total_bytes == 2 && got.file_count == 1;
  });
}

// Calls scan_skill_root with scope "plugin" when a plugin name is given and "personal" otherwise,
// and returns the records it appended.
std::vector<SkillInfo> scan(const fs::path& root, std::optional<std::string> plugin = {}) {
  std::vector<SkillInfo> out;
  scan_skill_root(root, plugin ? "plugin" : "personal", plugin, out);
  return out;
}

// Finds a record by its exact path string, so the tests do not depend on the scan's order; returns
// nullptr when none matches.
const SkillInfo* by_path(const std::vector<SkillInfo>& skills, const fs::path& path) {
  for (const SkillInfo& s : skills) {
    if (s.path == path.string()) return &s;
  }
  return nullptr;
}

// One skill in a plugin root, with a nested file, checked field by field.
TEST(ScanSkillRoot, FillsEveryField) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "demo-dir";
  write_file(skill / "SKILL.md",
             "---\nname: demo\ndescription: Use when the user asks to summarise a meeting "
             "transcript.\nallowed-tools: [Read, Grep]\n---\nBody\n");
  write_file(skill / "ref" / "notes.txt", std::string(2000, 'n'));
  testing::set_mtime(skill / "SKILL.md", 1000);
  testing::set_mtime(skill / "ref" / "notes.txt", 2000);

  const auto got = scan(tmp / "root", "tools");
  ASSERT_EQ(got.size(), 1u);
  const SkillInfo& s = got[0];
  const std::uint64_t md = fs::file_size(skill / "SKILL.md");
  EXPECT_EQ(s.name, "demo");
  EXPECT_EQ(s.scope, "plugin");
  EXPECT_EQ(s.plugin, "tools");
  EXPECT_EQ(s.description, "Use when the user asks to summarise a meeting transcript.");
  EXPECT_EQ(s.allowed_tools, "Read, Grep");
  EXPECT_EQ(s.size_bytes, md + 2000);
  // md plus 2000 is a little over 2048 and well under 3072, so it rounds down to 2 KB.
  EXPECT_EQ(s.size_human, "2 KB");
  EXPECT_EQ(s.file_count, 2u);
  // The newest time anywhere in the folder, here the nested file's 2000, not SKILL.md's 1000.
  EXPECT_EQ(s.modified_ts, 2000u);
  EXPECT_EQ(s.modified, relative_age(2000));
  EXPECT_EQ(s.desc_quality, "warn");  // 57 bytes
  EXPECT_EQ(s.path, skill.string());
}

// Only plain, via-link and md-link qualify. A loose SKILL.md in the root, a SKILL.md that is a
// directory, a folder without one, a lower-case skill.md, and dangling links at either level all
// give no record.
TEST(ScanSkillRoot, WhatCountsAsASkill) {
  TempDir tmp;
  const fs::path root = tmp / "root";
  write_file(root / "SKILL.md", "---\nname: loose\n---\n");  // a file in the root
  fs::create_directories(root / "md-is-dir" / "SKILL.md");   // SKILL.md a directory
  fs::create_directories(root / "no-md");
  write_file(root / "lower" / "skill.md", "---\nname: lower\n---\n");
  write_file(root / "plain" / "SKILL.md", "no front matter");
  write_file(tmp / "target" / "SKILL.md", "---\nname: linked\n---\n");
  write_file(tmp / "target" / "extra", "0123456789");
  fs::create_directory_symlink(tmp / "target", root / "via-link");
  write_file(tmp / "real.md", "---\nname: md-link\n---\n");
  fs::create_directories(root / "md-link");
  fs::create_symlink(tmp / "real.md", root / "md-link" / "SKILL.md");
  fs::create_directory_symlink(tmp / "nowhere", root / "dangling");
  fs::create_directories(root / "md-dangling");
  fs::create_symlink(tmp / "nowhere.md", root / "md-dangling" / "SKILL.md");

  const auto got = scan(root);
  ASSERT_EQ(got.size(), 3u);
  const SkillInfo* plain = by_path(got, root / "plain");
  ASSERT_NE(plain, nullptr);
  // With no front matter, the name falls back to the folder name, and the empty description grades
  // bad.
  EXPECT_EQ(plain->name, "plain");
  EXPECT_EQ(plain->description, "");
  EXPECT_EQ(plain->allowed_tools, std::nullopt);
  EXPECT_EQ(plain->desc_quality, "bad");
  EXPECT_EQ(plain->plugin, std::nullopt);
  EXPECT_EQ(plain->file_count, 1u);

  // Reached through a link: the target's tree is measured.
  const SkillInfo* linked = by_path(got, root / "via-link");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->name, "linked");
  EXPECT_EQ(linked->file_count, 2u);
  EXPECT_EQ(linked->size_bytes, fs::file_size(tmp / "target" / "SKILL.md") + 10);

  // A SKILL.md that links to a file is read through the link and counted
  // as the link's own entry.
  const SkillInfo* md_link = by_path(got, root / "md-link");
  ASSERT_NE(md_link, nullptr);
  EXPECT_EQ(md_link->name, "md-link");
  // The size is the length of the link's target text, by the same rule dir_stats applies to links,
  // not real.md's byte count.
  EXPECT_EQ(md_link->size_bytes, (tmp / "real.md").native().size());
}

// A missing root and a root that is a regular file both give no records rather than an error.
TEST(ScanSkillRoot, RootsThatCannotBeListed) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  EXPECT_TRUE(scan(tmp / "missing").empty());
  EXPECT_TRUE(scan(tmp / "file").empty());
  // A root that is itself a link is listed through.
  write_file(tmp / "real" / "a" / "SKILL.md", "");
  fs::create_directory_symlink(tmp / "real", tmp / "link");
  const auto got = scan(tmp / "link");
  ASSERT_EQ(got.size(), 1u);
  // The record path keeps the link spelling the root was given, not the resolved target.
  EXPECT_EQ(got[0].path, (tmp / "link" / "a").string());
}

// Invalid bytes in a folder name or in file text become U+FFFD in the name, the description and
// the path alike.
TEST(ScanSkillRoot, InvalidUtf8InNamesAndFiles) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "bad\xFFname";
  write_file(skill / "SKILL.md", "---\ndescription: caf\xE9 au lait\n---\n");
  const auto got = scan(tmp / "root");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "bad\uFFFDname");
  EXPECT_EQ(got[0].description, "caf\uFFFD au lait");
  EXPECT_EQ(got[0].path, (tmp / "root").string() + "/bad\uFFFDname");
}

// An unreadable SKILL.md still yields a record, with the folder name, an empty description, no
// tools and a bad grade. Its size and count still come from the listing.
TEST(ScanSkillRoot, UnreadableSkillFileKeepsItsStatistics) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "locked";
  write_file(skill / "SKILL.md", "---\nname: hidden\ndescription: x\n---\n");
  fs::permissions(skill / "SKILL.md", fs::perms::none);
  const std::uint64_t size = fs::file_size(skill / "SKILL.md");
  expect_as_unprivileged(tmp.path(), [&] {
    const auto got = scan(tmp / "root");
    return got.size() == 1 && got[0].name == "locked" && got[0].description.empty() &&
           !got[0].allowed_tools && got[0].desc_quality == "bad" && got[0].file_count == 1 &&
           got[0].size_bytes == size;
  });
}

// When every file predates 1970, modified_ts is 0 and the age text is a dash, yet the file is
// still counted.
TEST(ScanSkillRoot, AllBefore1970GivesNoAge) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "old";
  write_file(skill / "SKILL.md", "");
  testing::set_mtime(skill / "SKILL.md", -100);
  const auto got = scan(tmp / "root");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].modified_ts, 0u);
  EXPECT_EQ(got[0].modified, "—");
  EXPECT_EQ(got[0].file_count, 1u);
}

}  // namespace
}  // namespace morvane
