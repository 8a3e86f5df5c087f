// Models of how a Windows command line is built and read, for tests on
// every system: the parsing of the C runtime and CommandLineToArgvW, and
// the command line Windows PowerShell 5.1 builds when it runs a native
// program. Under Wine the tests check the first model against the system's
// own parser.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// The arguments of `line`, the program name first (read up to the next
// blank, or between quotes, with no escapes), then each argument by the
// runtime's rules: blanks and tabs separate outside quotes, 2n backslashes
// before a quote are n and the quote opens or closes, 2n+1 are n and a
// literal quote, other backslashes are literal; inside quotes two quotes
// stand for one literal quote.
std::vector<std::string> parse_command_line(std::string_view line);

// What Windows PowerShell 5.1 hands CreateProcess for `& program @values`:
// the program's path in quotes, then each value as it stands, wrapped in
// quotes when it holds white space outside a pair of unescaped quotes, an
// empty one left out, one blank between them.
std::string powershell51_command_line(std::string_view program,
                                      std::span<const std::string> values);

}  // namespace morvane::testing
