/*
 * Tests the run settings text against the user's settings file, the trust lookup in .claude.json
 * case by case, and the wording of the skills notice, each case in a fresh temporary home.
 */
#include "launch/claude_user_files.h"

#include <gtest/gtest.h>

#include "testing/temp_home.h"

namespace morvane {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(RunSettings, KeepsOnlyTheLoginKeysOfTheUsersSettings) {
  struct Case {
    const char* what;
    const char* user;  // nullptr: no file
    const char* expected;
  };
  // The full case shows the output following kLoginSettingKeys order rather than the file's, the
  // user's "disableBundledSkills": false ignored, and hooks, model, permissions and plugins
  // dropped.
  const Case cases[] = {
      {"no file", nullptr, "{\n  \"disableBundledSkills\": true\n}"},
      {"not JSON", "{\"apiKeyHelper\": ", "{\n  \"disableBundledSkills\": true\n}"},
      {"not an object", "[1]", "{\n  \"disableBundledSkills\": true\n}"},
      {"login keys kept in their order, the rest left out",
       R"({"hooks": {"Stop": []}, "forceLoginMethod": "console", "model": "opus",
           "env": {"ANTHROPIC_BASE_URL": "https://gw", "B": "2"}, "permissions": {"allow": []},
           "awsCredentialExport": "/x", "apiKeyHelper": "/bin/key", "awsAuthRefresh": "aws sso",
           "enabledPlugins": {"p": true}, "disableBundledSkills": false})",
       "{\n  \"disableBundledSkills\": true,\n  \"apiKeyHelper\": \"/bin/key\",\n"
       "  \"env\": {\n    \"ANTHROPIC_BASE_URL\": \"https://gw\",\n    \"B\": \"2\"\n  },\n"
       "  \"awsAuthRefresh\": \"aws sso\",\n  \"awsCredentialExport\": \"/x\",\n"
       "  \"forceLoginMethod\": \"console\"\n}"},
      {"values of the wrong kind are left out", R"({"apiKeyHelper": 3, "env": "A=1"})",
       "{\n  \"disableBundledSkills\": true\n}"},
  };
  for (const Case& c : cases) {
    TempDir home;
    // No file is written for the null case, so the missing-file path is the one that runs.
    if (c.user) write_file(home / ".claude/settings.json", c.user);
    EXPECT_EQ(run_settings_text(home.path()).value(), c.expected) << c.what;
  }
}

TEST(ClaudeTrusts, AProjectAtOrAboveTheFolderWithItsTrustAccepted) {
  const std::string dir = "/h/.morvane/launch/1-2/skills-root";
  struct Case {
    const char* projects;
    bool trusted;
  };
  // Trusted: the folder itself, an ancestor with or without its trailing slash, the root, and a
  // backslashed ancestor. Untrusted: trust false or absent, an ancestor cut mid-name ("/h/.morv"),
  // a folder below dir, an empty key, a non-boolean "yes", and a projects value that is not an
  // object.
  const Case cases[] = {
      {R"({"/h/.morvane": {"hasTrustDialogAccepted": true}})", true},
      {R"({"/h/.morvane/": {"hasTrustDialogAccepted": true}})", true},
      {R"({"/h/.morvane/launch/1-2/skills-root": {"hasTrustDialogAccepted": true}})", true},
      {R"({"/": {"hasTrustDialogAccepted": true}})", true},
      {R"({"\\h\\.morvane": {"hasTrustDialogAccepted": true}})", true},
      {R"({"/h/.morvane": {"hasTrustDialogAccepted": false}})", false},
      {R"({"/h/.morvane": {}, "/h/work": {"hasTrustDialogAccepted": true}})", false},
      {R"({"/h/.morv": {"hasTrustDialogAccepted": true}})", false},
      {R"({"/h/.morvane/launch/1-2/skills-root/x": {"hasTrustDialogAccepted": true}})", false},
      {R"({"": {"hasTrustDialogAccepted": true}})", false},
      {R"({"/h": {"hasTrustDialogAccepted": "yes"}})", false},
      {R"([])", false},
  };
  for (const Case& c : cases) {
    TempDir home;
    // Each case is wrapped as the "projects" member of the file.
    write_file(home / ".claude.json", std::string("{\"projects\": ") + c.projects + "}");
    EXPECT_EQ(claude_trusts(home.path(), dir), c.trusted) << c.projects;
  }
  TempDir none;
  // Without any .claude.json the answer is false rather than an error.
  EXPECT_FALSE(claude_trusts(none.path(), dir));
}

TEST(SkillsFolderNotice, NamesTheCountTheFolderAndTheAnswer) {
  EXPECT_EQ(skills_folder_notice(2, "/r/skills-root"),
            "This loadout's 2 skills are in /r/skills-root\nclaude will ask whether to add that "
            "directory: answer \"Yes, add it\" to load them (the answer lasts for this run "
            "only).");
  // One skill takes the singular verb and pronoun.
  EXPECT_TRUE(skills_folder_notice(1, "/r").starts_with("This loadout's 1 skill is in /r\n"));
  EXPECT_TRUE(
      skills_folder_notice(1, "/r").ends_with("to load it (the answer lasts for this run "
                                              "only)."));
}

}  // namespace
}  // namespace morvane
