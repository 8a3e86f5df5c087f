#include "app/permissions.h"

#include <algorithm>
#include <string>

#include "text/scalar.h"
#include "text/unicode.h"

namespace morvane::app {
namespace {

std::unexpected<std::string> not_allowed(std::string_view name) {
  return fail("Command " + std::string(name) + " not allowed by ACL");
}

bool matches_any(std::span<const std::string_view> patterns, std::string_view text) {
  return std::ranges::any_of(
      patterns, [&](std::string_view pattern) { return wildcard_match(pattern, text); });
}

// A control character or white space anywhere in a URL: a prefix pattern
// would let "https://x/\nfile:///etc/passwd" through as one web address,
// and a handler may read what follows the break as a second one. A URL the
// page builds has them percent-encoded already.
bool holds_break(std::string_view url) {
  for (std::size_t i = 0; i < url.size();) {
    const char32_t c = text::detail::next_scalar(url, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::is_white_space(c)) return true;
  }
  return false;
}

}  // namespace

bool is_shell_operation(std::string_view name) noexcept {
  return name.find(':') != std::string_view::npos;
}

Result<void> check_call(const PermissionTables& tables, std::string_view name,
                        std::string_view window_label, CallOrigin origin) {
  if (!is_shell_operation(name)) {
    // The application's own commands carry no entry: with no permissions of
    // its own, its pages may call them all, and nothing else may.
    if (!tables.app_permissions && origin == CallOrigin::kLocal) return {};
    return not_allowed(name);
  }
  if (std::ranges::find(tables.denied, name) != tables.denied.end()) return not_allowed(name);
  if (origin != CallOrigin::kLocal) return not_allowed(name);
  auto [first, last] =
      std::ranges::equal_range(tables.granted, name, {}, &GrantedOperation::operation);
  bool granted = std::any_of(
      first, last, [&](const GrantedOperation& entry) { return entry.window == window_label; });
  if (!granted) return not_allowed(name);
  return {};
}

Result<void> check_opener_url(const PermissionTables& tables, std::string_view url) {
  const UrlScope& scope = tables.opener_scope;
  if (!holds_break(url) && matches_any(scope.allow, url) && !matches_any(scope.deny, url)) {
    return {};
  }
  return fail("Not allowed to open " + std::string(url));
}

bool wildcard_match(std::string_view pattern, std::string_view text) noexcept {
  // Greedy match with one backtrack point, the last "*" seen: linear in
  // practice and never exponential.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace morvane::app
