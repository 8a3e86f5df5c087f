/*
 * Models how a command line splits into arguments and how PowerShell 5.1 builds one from values,
 * so tests can check what a launched program receives. parse_command_line reads the program name
 * without backslash escapes, then splits the arguments by quote and backslash rules.
 * powershell51_command_line joins the values and quotes those picked by the needs-quotes test,
 * which relies on white_space_at's Unicode white-space list.
 */
#include "testing/windows_command_line.h"

namespace morvane::testing {
namespace {

// The length of the white-space character (.NET's char.IsWhiteSpace, which
// is Unicode White_Space) at `at` in UTF-8 `text`, or 0.
std::size_t white_space_at(std::string_view text, std::size_t at) {
  const char c = text[at];
  // Tab through carriage return covers tab, line feed, vertical tab, form feed and carriage
  // return.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  static constexpr std::string_view kWide[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                                               "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                                               "\xE2\x81\x9F", "\xE3\x80\x80"};
  const std::string_view rest = text.substr(at);
  for (const std::string_view w : kWide) {
    if (rest.starts_with(w)) return w.size();
  }
  // U+2000 to U+200A.
  if (rest.size() >= 3 && rest.starts_with("\xE2\x80") &&
      static_cast<unsigned char>(rest[2]) >= 0x80 && static_cast<unsigned char>(rest[2]) <= 0x8A) {
    return 3;
  }
  return 0;
}

// PowerShell 5.1's test: white space while an even number of unescaped
// quotes (a quote right after a backslash does not count) has been seen.
bool powershell51_needs_quotes(std::string_view value) {
  bool after_backslash = false;
  int quotes = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Example: in a "b c the space follows one quote, an odd count, so no quotes are needed, while
    // a b needs them.
    if (value[i] == '"' && !after_backslash) {
      ++quotes;
    } else if (quotes % 2 == 0 && white_space_at(value, i) > 0) {
      return true;
    }
    // Reset on each character, so only the character just before a quote decides whether it is
    // escaped.
    after_backslash = value[i] == '\\';
  }
  return false;
}

}  // namespace

std::vector<std::string> parse_command_line(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  std::string program;
  // The program name ends at the next quote, with no escapes; if there is none, the rest of the
  // line is the name.
  if (i < line.size() && line[i] == '"') {
    const std::size_t end = line.find('"', 1);
    program = std::string(line.substr(1, end == std::string_view::npos ? end : end - 1));
    i = end == std::string_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') program += line[i++];
  }
  args.push_back(program);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    // Inside quotes, spaces and tabs belong to the argument.
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // Before a quote, each pair of backslashes gives one. Three backslashes and a quote give
        // one backslash and a literal quote, while two give one backslash and toggle quoting.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Backslashes that no quote follows are kept as they are.
        arg.append(backslashes, '\\');
        // A space or tab here ends the argument and is left for the skip at the top of the loop.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string powershell51_command_line(std::string_view program,
                                      std::span<const std::string> values) {
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& value : values) {
    // Empty values are dropped, so they produce no argument at all.
    if (value.empty()) continue;
    line += ' ';
    // Quotes go around the value unchanged, so a b becomes "a b"; inner quotes and backslashes are
    // not escaped.
    line += powershell51_needs_quotes(value) ? "\"" + value + "\"" : value;
  }
  return line;
}

}  // namespace morvane::testing
