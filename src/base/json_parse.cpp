#include "base/json_parse.h"

#include <cstring>

namespace morvane {
namespace {

// Whether `text` opens more than MAX_JSON_DEPTH arrays and objects inside
// one another. One pass over the bytes, stopping at the first level too
// deep: brackets count only outside strings, and a backslash in a string
// hides the byte after it. For any text the JSON reader accepts this is the
// exact nesting; a text it refuses is refused either way, and the reader
// never goes deeper than this count before it stops.
bool nests_too_deep(std::string_view text) {
  std::size_t depth = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    switch (*p++) {
      case '[':
      case '{':
        if (++depth > MAX_JSON_DEPTH) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      case '"':
        // To the first quote that an even run of backslashes (or none)
        // comes before; memchr keeps long texts quick.
        for (;;) {
          const auto* quote = static_cast<const char*>(std::memchr(p, '"', end - p));
          if (quote == nullptr) return false;  // unterminated: the parse refuses it
          std::size_t backslashes = 0;
          for (const char* b = quote; b > p && b[-1] == '\\'; --b) ++backslashes;
          p = quote + 1;
          if (backslashes % 2 == 0) break;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

std::optional<nlohmann::json> parse_json(std::string_view text) {
  // The depth is checked apart from the parse: a parser callback would do
  // it too, but nlohmann's callback parser looks over the whole enclosing
  // object each time an object ends, which makes a file of many members
  // quadratic (seconds for a megabyte).
  if (nests_too_deep(text)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace morvane
