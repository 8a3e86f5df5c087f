// The page's theme as it last stored it, read by the window before the page
// loads: the window and the web view then show the page's own background from
// their first frame instead of the toolkit's grey.
#pragma once

#include <filesystem>
#include <string_view>

namespace morvane::shell {

enum class Theme { kDark, kLight };

// The background of each palette: the page stylesheet's --bg-0.
struct Rgb {
  unsigned char r, g, b;
};
Rgb background_of(Theme theme);

// The theme of the page's settings entry (its JSON text): light only for the
// text "light" in "theme", as the page reads it; anything else, including an
// entry that is not a JSON object, is the page's default, dark.
Theme theme_of_settings(std::string_view json_text);

// The theme stored in a WebKit local-storage database (an SQLite file whose
// ItemTable holds UTF-16LE values) under the page's settings key. Never
// fails: a missing, locked or unreadable database, or no entry, gives dark.
// Opens the file read-only and never creates it.
Theme stored_theme(const std::filesystem::path& database);

}  // namespace morvane::shell
