/*
 * Parses semantic version text into a SemVer and orders two SemVers by precedence. parse_semver
 * cuts the build metadata at the first "+", then the pre-release at the first "-" of what remains,
 * and requires exactly three dot-separated numbers in the rest. compare_semver relies on the
 * parser having refused leading zeros in numbers and numeric pre-release identifiers, so it can
 * order digit strings by length before bytes.
 */
#include "base/semver.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace morvane {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones of a
// pre-release may not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  std::size_t start = 0;
  while (true) {
    // For the last part find returns npos, so min clamps end to the size; a trailing "." leaves an
    // empty last part, which fails the check below.
    std::size_t end = std::min(text.find('.', start), text.size());
    std::string_view part = text.substr(start, end - start);
    if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return false;
    if (numeric_without_leading_zero && is_digits(part) && part.size() > 1 && part[0] == '0') {
      return false;
    }
    if (end == text.size()) return true;
    start = end + 1;
  }
}

std::optional<std::uint64_t> version_number(std::string_view text) {
  // Only "0" itself may start with a zero; from_chars then fails with out-of-range on any number
  // above 2^64−1, such as 18446744073709551616, and that is refused as well.
  if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits on "." without any check, for comparison only.
std::vector<std::string_view> identifiers(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  auto invalid = [&] { return fail("invalid semantic version `" + std::string(text) + "`"); };
  std::string_view rest = text;
  SemVer version{};
  // The build is cut first, so a "-" inside it (as in "1.2.3+x-y") does not start a pre-release;
  // "10.20.30-alpha-1+x" gives build "x" and pre-release "alpha-1".
  if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return invalid();
    rest = rest.substr(0, plus);
  }
  if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, true)) return invalid();
    rest = rest.substr(0, dash);
  }
  std::size_t first = rest.find('.');
  std::size_t second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos || rest.find('.', second + 1) != std::string_view::npos) {
    return invalid();
  }
  auto major = version_number(rest.substr(0, first));
  auto minor = version_number(rest.substr(first + 1, second - first - 1));
  auto patch = version_number(rest.substr(second + 1));
  if (!major || !minor || !patch) return invalid();
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // A release sorts after any pre-release of the same numbers: with a released and b not, 1 − 0
  // gives 1; with both released, 0.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return static_cast<int>(a.pre_release.empty()) - static_cast<int>(b.pre_release.empty());
  }
  const auto xs = identifiers(a.pre_release), ys = identifiers(b.pre_release);
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const std::string_view x = xs[i], y = ys[i];
    const bool xn = is_digits(x), yn = is_digits(y);
    if (xn && yn) {
      // Without leading zeros, a longer number is the larger one.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers sort before alphanumeric ones
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // All shared identifiers are equal: the shorter list sorts first, so "alpha" precedes "alpha.1".
  if (xs.size() == ys.size()) return 0;
  return xs.size() < ys.size() ? -1 : 1;
}

}  // namespace morvane
