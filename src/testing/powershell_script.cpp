/*
 * Turns the quoted-string expressions a generated PowerShell script writes back into their values.
 * quote_at finds quote characters and read_quoted undoes doubled quotes. read_expression joins
 * parenthesized pieces with carriage returns, and argument_values walks the $cmdArgs array one
 * line at a time. Every reader moves a shared cursor `at` forward, and any unexpected form records
 * a gtest failure instead of throwing.
 */
#include "testing/powershell_script.h"

#include <gtest/gtest.h>

namespace morvane::testing {
namespace {

// The length of the quote at `i` that ends a single-quoted string: ' or
// U+2018 to U+201B.
std::size_t quote_at(std::string_view s, std::size_t i) {
  // Past the end it returns 0, so callers may probe i + q without a bounds check.
  if (i >= s.size()) return 0;
  if (s[i] == '\'') return 1;
  if (s.substr(i, 2) == "\xE2\x80" && i + 2 < s.size() &&
      static_cast<unsigned char>(s[i + 2]) >= 0x98 &&
      static_cast<unsigned char>(s[i + 2]) <= 0x9B) {
    return 3;
  }
  return 0;
}

// Reads the single-quoted string at `at`, moving past it.
std::string read_quoted(std::string_view s, std::size_t& at) {
  std::string out;
  // The string must open with a plain apostrophe; opening with a typographic quote fails the test.
  EXPECT_EQ(quote_at(s, at), 1u) << s;
  for (std::size_t i = at + 1; i < s.size();) {
    const std::size_t q = quote_at(s, i);
    if (q == 0) {
      out += s[i++];
      continue;
    }
    // A quote followed by another quote is an escaped one: 'a''b' yields a'b. A lone quote ends
    // the string, and at moves past it.
    const std::size_t next = quote_at(s, i + q);
    if (next == 0) {
      at = i + q;
      return out;
    }
    out.append(s.substr(i, q));
    i += q + next;
  }
  ADD_FAILURE() << "unterminated: " << s;
  at = s.size();
  return out;
}

// Reads the expression at `at`, moving past it.
std::string read_expression(std::string_view s, std::size_t& at) {
  // Without a parenthesis the expression is a single quoted string.
  if (s.substr(at, 1) != "(") return read_quoted(s, at);
  ++at;
  std::string value = read_quoted(s, at);
  constexpr std::string_view kReturn = " + \"`r\" + ";
  // Each + "`r" + joiner becomes one carriage return, so ('a' + "`r" + 'b') yields a, CR, b.
  while (s.substr(at, kReturn.size()) == kReturn) {
    at += kReturn.size();
    value += '\r';
    value += read_quoted(s, at);
  }
  EXPECT_EQ(s.substr(at, 1), ")") << s;
  ++at;
  return value;
}

}  // namespace

std::string read_ps_literal(std::string_view expression) {
  std::size_t at = 0;
  std::string value = read_expression(expression, at);
  // The whole input must be consumed, so trailing text fails the test.
  EXPECT_EQ(at, expression.size()) << expression;
  return value;
}

std::vector<std::string> argument_values(std::string_view script) {
  std::vector<std::string> values;
  constexpr std::string_view kOpen = "\n$cmdArgs = @(\n";
  const std::size_t open = script.find(kOpen);
  EXPECT_NE(open, std::string_view::npos) << script;
  if (open == std::string_view::npos) return values;
  std::size_t at = open + kOpen.size();
  // Each element line is two spaces of indent and one expression, then a comma and a newline; the
  // last line ends with a newline and the closing parenthesis instead.
  while (at < script.size() && script.substr(at, 2) != ")\n") {
    EXPECT_EQ(script.substr(at, 2), "  ") << script.substr(at);
    at += 2;
    values.push_back(read_expression(script, at));
    if (script.substr(at, 2) == ",\n") {
      at += 2;
    } else {
      EXPECT_EQ(script.substr(at, 3), "\n)\n") << "only the last element has no comma";
      // Skipping only the newline leaves at on ")\n", which stops the loop.
      at += 1;
    }
  }
  return values;
}

}  // namespace morvane::testing
