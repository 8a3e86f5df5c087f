/*
 * Tests the theme reader at three levels: theme_of_settings on a table of JSON texts, stored_theme
 * on SQLite files laid out as WebKit's local storage, and background_of against the page
 * stylesheet's --bg-0 values. write_store builds each database with a UTF-16 key and a value
 * written byte by byte as UTF-16LE, so stored_theme's decoding is tested on non-ASCII text as
 * well.
 */
#include "shell/gtk/stored_theme.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "testing/temp_home.h"

namespace morvane::shell {
namespace {

struct SettingsCase {
  std::string_view json;
  Theme theme;
};
// Only an exact lowercase "light" under "theme" in an object counts; a case change, null, an
// array, truncated JSON and empty text all give dark.
constexpr SettingsCase kSettings[] = {
    {R"({"theme":"light","reduceMotion":false})", Theme::kLight},
    {R"({"theme":"dark"})", Theme::kDark},
    {R"({"theme":"Light"})", Theme::kDark},
    {R"({"theme":null})", Theme::kDark},
    {R"({})", Theme::kDark},
    {R"(["light"])", Theme::kDark},
    {R"({"theme":"light")", Theme::kDark},
    {"", Theme::kDark},
};

TEST(ThemeOfSettings, LightOnlyForTheTextLight) {
  for (const auto& c : kSettings) EXPECT_EQ(theme_of_settings(c.json), c.theme) << c.json;
}

// A local-storage database as WebKit writes it: values in UTF-16LE.
void write_store(const std::filesystem::path& file, const std::u16string& key,
                 const std::u16string& value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, "
                         "value BLOB NOT NULL ON CONFLICT FAIL)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES (?1, ?2)", -1, &insert, nullptr),
            SQLITE_OK);
  // Two bytes per UTF-16 unit; SQLITE_TRANSIENT has SQLite copy the data before the local strings
  // go away.
  sqlite3_bind_text16(insert, 1, key.data(), static_cast<int>(key.size() * 2), SQLITE_TRANSIENT);
  std::string bytes;
  for (char16_t unit : value) {
    // Low byte first: 'é' (0x00E9) is written as 0xE9, 0x00.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

TEST(StoredTheme, ReadsThePageSettingsEntry) {
  morvane::testing::TempDir home;
  const auto light = home.path() / "light.localstorage";
  // The note holds an accented letter and an emoji, which takes two UTF-16 units, so decoding is
  // tested beyond ASCII.
  write_store(light, u"morvane.settings",
              u"{\"theme\":\"light\",\"note\":\"caf\u00e9 \U0001F600\"}");
  EXPECT_EQ(stored_theme(light), Theme::kLight);

  const auto other_key = home.path() / "other.localstorage";
  // "light" under another key is ignored because only the settings key is read.
  write_store(other_key, u"morvane.update.lastCheck", u"{\"theme\":\"light\"}");
  EXPECT_EQ(stored_theme(other_key), Theme::kDark);

  const auto dark = home.path() / "dark.localstorage";
  write_store(dark, u"morvane.settings", u"{\"theme\":\"dark\"}");
  EXPECT_EQ(stored_theme(dark), Theme::kDark);
}

TEST(StoredTheme, DarkWhenTheStoreIsMissingOrNotADatabase) {
  morvane::testing::TempDir home;
  const auto missing = home.path() / "none" / "x.localstorage";
  EXPECT_EQ(stored_theme(missing), Theme::kDark);
  // The read-only open must not create the file or its folder.
  EXPECT_FALSE(std::filesystem::exists(missing));
  const auto junk = home.path() / "junk.localstorage";
  std::ofstream(junk) << "not a database";
  EXPECT_EQ(stored_theme(junk), Theme::kDark);
}

// The window's colours are the page's own: a change of the stylesheet's
// --bg-0 must come here too.
TEST(BackgroundOf, IsThePageBackgroundOfEachPalette) {
  std::ifstream file(MORVANE_PAGE_STYLESHEET);
  // The stylesheet path comes from a build macro; with no file there, the test is skipped rather
  // than failed.
  if (!file) GTEST_SKIP() << "no page stylesheet at " << MORVANE_PAGE_STYLESHEET;
  std::stringstream text;
  text << file.rdbuf();
  const std::string css = text.str();
  const auto hex = [](Rgb c) {
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r, c.g, c.b);
    return std::string(out);
  };
  std::smatch dark, light;
  // [^}]* keeps the match inside the first plain :root block.
  ASSERT_TRUE(std::regex_search(css, dark, std::regex(R"(:root \{[^}]*--bg-0: (#[0-9a-f]{6}))")));
  ASSERT_TRUE(std::regex_search(
      css, light, std::regex(R"(:root\[data-theme='light'\] \{[^}]*--bg-0: (#[0-9a-f]{6}))")));
  EXPECT_EQ(hex(background_of(Theme::kDark)), dark[1].str());
  EXPECT_EQ(hex(background_of(Theme::kLight)), light[1].str());
}

}  // namespace
}  // namespace morvane::shell
