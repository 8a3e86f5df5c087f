#include "base/json_parse.h"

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
        while (p < end) {
          const char c = *p++;
          if (c == '"') break;
          if (c == '\\' && p < end) ++p;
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
