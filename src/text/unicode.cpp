/*
 * Lower-cases text and tests for White_Space through ICU, with an ASCII shortcut in both functions
 * so that plain text never reaches ICU. to_lower borrows one case map per thread from
 * root_case_map and returns its input unchanged whenever that map is missing or ICU reports an
 * error, so it never fails.
 */
#include "text/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <memory>

namespace morvane::text {
namespace {

struct CaseMapDeleter {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

UCaseMap* root_case_map() {
  // Each thread opens its own map once, and the deleter closes it when the thread ends; a failed
  // open leaves the map null for that thread.
  thread_local std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
    UErrorCode err = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapDeleter>(ucasemap_open("", U_FOLD_CASE_DEFAULT, &err));
  }();
  return map.get();
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string to_lower(std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(s);
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return out;
  }
  UCaseMap* map = root_case_map();
  if (map == nullptr) return std::string(s);
  // Lower-casing can grow a text (U+0130 becomes two characters): try a
  // generous buffer first and retry once with the size ICU asks for.
  std::string out(s.size() * 3 / 2 + 16, '\0');
  // For example, 10 input bytes start with a 31-byte buffer; on overflow ICU reports the length n
  // it needs, and the second pass gets exactly n bytes.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()),
                                           s.data(), static_cast<int32_t>(s.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(err)) return std::string(s);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return std::string(s);
}

}  // namespace morvane::text
