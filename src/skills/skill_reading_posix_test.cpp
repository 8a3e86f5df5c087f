/*
 * Scans temporary skill roots and checks the resulting records field by field. The tests cover
 * what counts as a skill, how links are followed, roots that cannot be listed, invalid UTF-8 in
 * names and files, an unreadable SKILL.md, and modification times before 1970. The scan helper
 * uses scope "plugin" exactly when a plugin name is given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skills/project_root.h"
#include "skills/skill_reading.h"
#include "testing/as_unprivileged.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::expect_as_unprivileged;
using testing::TempDir;
using testing::write_file;

std::vector<SkillInfo> scan(const fs::path& root, std::optional<std::string> plugin = {}) {
  std::vector<SkillInfo> out;
  scan_skill_root(root, plugin ? "plugin" : "personal", plugin, out);
  return out;
}

// The listing order is the system's, so tests look records up by path text; null when none
// matches.
const SkillInfo* by_path(const std::vector<SkillInfo>& skills, const fs::path& path) {
  for (const SkillInfo& s : skills) {
    if (s.path == path.string()) return &s;
  }
  return nullptr;
}

TEST(ScanSkillRoot, FillsEveryField) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "demo-dir";
  write_file(skill / "SKILL.md",
             "---\nname: demo\ndescription: Use when the user asks to summarise a meeting "
             "transcript.\nallowed-tools: [Read, Grep]\n---\nBody\n");
  // Two files with set times: the newer, 2000, must become modified_ts, and the sizes add up to
  // SKILL.md plus 2000 bytes.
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
  EXPECT_EQ(s.size_human, "2 KB");
  EXPECT_EQ(s.file_count, 2u);
  EXPECT_EQ(s.modified_ts, 2000u);
  EXPECT_EQ(s.modified, relative_age(2000));
  EXPECT_EQ(s.desc_quality, "warn");  // 57 bytes
  EXPECT_EQ(s.path, skill.string());
}

TEST(ScanSkillRoot, WhatCountsAsASkill) {
  TempDir tmp;
  const fs::path root = tmp / "root";
  // Of the entries below, only "plain", "via-link" and "md-link" are skills. A SKILL.md loose in
  // the root, a SKILL.md that is a directory, a missing or lower-case skill.md, a dangling
  // directory link and a dangling SKILL.md link are all skipped.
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
  EXPECT_EQ(plain->name, "plain");
  EXPECT_EQ(plain->description, "");
  EXPECT_EQ(plain->allowed_tools, std::nullopt);
  EXPECT_EQ(plain->desc_quality, "bad");
  EXPECT_EQ(plain->plugin, std::nullopt);
  // A file without front matter still names the skill after its directory and counts as one file.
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
  // The statistics count the SKILL.md link itself, and a POSIX link's size is the length of the
  // path it stores, here the target's path text.
  EXPECT_EQ(md_link->size_bytes, (tmp / "real.md").native().size());
}

TEST(ScanSkillRoot, RootsThatCannotBeListed) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  EXPECT_TRUE(scan(tmp / "missing").empty());
  // A missing root and a plain file both append nothing.
  EXPECT_TRUE(scan(tmp / "file").empty());
  // A root that is itself a link is listed through.
  write_file(tmp / "real" / "a" / "SKILL.md", "");
  fs::create_directory_symlink(tmp / "real", tmp / "link");
  const auto got = scan(tmp / "link");
  ASSERT_EQ(got.size(), 1u);
  // The path is built under the link, not resolved to its target.
  EXPECT_EQ(got[0].path, (tmp / "link" / "a").string());
}

TEST(ScanSkillRoot, InvalidUtf8InNamesAndFiles) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "bad\xFFname";
  write_file(skill / "SKILL.md", "---\ndescription: caf\xE9 au lait\n---\n");
  const auto got = scan(tmp / "root");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "bad\uFFFDname");
  EXPECT_EQ(got[0].description, "caf\uFFFD au lait");
  // The path text also carries the replacement character in place of the raw byte.
  EXPECT_EQ(got[0].path, (tmp / "root").string() + "/bad\uFFFDname");
}

TEST(ScanSkillRoot, UnreadableSkillFileKeepsItsStatistics) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "locked";
  write_file(skill / "SKILL.md", "---\nname: hidden\ndescription: x\n---\n");
  fs::permissions(skill / "SKILL.md", fs::perms::none);
  const std::uint64_t size = fs::file_size(skill / "SKILL.md");
  // Without read permission there is no front matter, so the name falls back to the directory and
  // the description grades "bad", while size and count still come from the tree; the lambda
  // reports whether all of that holds.
  expect_as_unprivileged(tmp.path(), [&] {
    const auto got = scan(tmp / "root");
    return got.size() == 1 && got[0].name == "locked" && got[0].description.empty() &&
           !got[0].allowed_tools && got[0].desc_quality == "bad" && got[0].file_count == 1 &&
           got[0].size_bytes == size;
  });
}

TEST(ScanSkillRoot, AllBefore1970GivesNoAge) {
  TempDir tmp;
  const fs::path skill = tmp / "root" / "old";
  write_file(skill / "SKILL.md", "");
  // A time before 1970 is expected to come back as 0, which relative_age shows as "—".
  testing::set_mtime(skill / "SKILL.md", -100);
  const auto got = scan(tmp / "root");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].modified_ts, 0u);
  EXPECT_EQ(got[0].modified, "—");
  EXPECT_EQ(got[0].file_count, 1u);
}
}  // namespace
}  // namespace morvane
