/*
 * Reads the page's saved theme straight from WebKit's local-storage SQLite file before the web
 * view starts, and maps each theme to the window's background colour. stored_theme opens the file
 * read-only, looks up the settings key in ItemTable, turns the UTF-16LE blob into UTF-8 with ICU
 * and hands it to theme_of_settings, which parses it as JSON; every failure along the way yields
 * dark.
 */
#include "shell/gtk/stored_theme.h"

#include <sqlite3.h>
#include <unicode/unistr.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane::shell {
namespace {

// The key under which the page keeps its four settings.
constexpr char kSettingsKey[] = "morvane.settings";

// Local storage keeps each value as UTF-16 in little-endian order.
std::string utf8_of_utf16le(const unsigned char* bytes, int size) {
  std::u16string units;
  // Bytes pair low then high, so 0x41,0x00 gives 'A'; the i + 1 < size bound drops an odd trailing
  // byte.
  for (int i = 0; i + 1 < size; i += 2)
    units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  std::string out;
  icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(out);
  return out;
}

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

}  // namespace

Rgb background_of(Theme theme) {
  return theme == Theme::kLight ? Rgb{0xf3, 0xf1, 0xea} : Rgb{0x0c, 0x0e, 0x12};
}

Theme theme_of_settings(std::string_view json_text) {
  // With exceptions off, bad text parses to a discarded value, which is not an object and so gives
  // dark.
  const nlohmann::json settings = nlohmann::json::parse(json_text, nullptr, false);
  if (!settings.is_object()) return Theme::kDark;
  const auto theme = settings.find("theme");
  // Compared as a JSON string, so null, a number or "Light" give dark.
  return theme != settings.end() && *theme == "light" ? Theme::kLight : Theme::kDark;
}

Theme stored_theme(const std::filesystem::path& database) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the check because sqlite3_open_v2 can return a handle even when it fails.
  std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
  if (opened != SQLITE_OK) return Theme::kDark;
  // The web view is not running yet; a store some other process holds is not
  // waited for.
  sqlite3_busy_timeout(db.get(), 0);
  sqlite3_stmt* raw_statement = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT value FROM ItemTable WHERE key = ?1", -1, &raw_statement,
                         nullptr) != SQLITE_OK) {
    return Theme::kDark;
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw_statement);
  sqlite3_bind_text(statement.get(), 1, kSettingsKey, -1, SQLITE_STATIC);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return Theme::kDark;
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 0));
  const int size = sqlite3_column_bytes(statement.get(), 0);
  return bytes ? theme_of_settings(utf8_of_utf16le(bytes, size)) : Theme::kDark;
}

}  // namespace morvane::shell
