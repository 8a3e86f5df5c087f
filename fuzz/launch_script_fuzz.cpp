// Nothing a loadout holds may change what the launcher scripts do: for any
// working directory and arguments, a POSIX sh reader of the script's words
// gets back exactly `cd -- dir` and the agent with its arguments, and a
// PowerShell reader of each quoted string gets back the text. Runs nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launch/launch_script.h"

namespace {

using Words = std::vector<std::string>;

// Reads one simple command the way sh does for the forms the script uses:
// blanks separate words, '…' is literal, a backslash outside quotes escapes
// the next character and a backslash-newline joins lines. The command ends
// at an unquoted newline or "||"; any other operator character is a fault.
std::optional<Words> read_sh_command(std::string_view text, std::size_t& at) {
  Words words;
  std::string word;
  bool in_word = false;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\'') {
      const std::size_t end = text.find('\'', at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(text.substr(at + 1, end - at - 1));
      in_word = true;
      at = end + 1;
    } else if (c == '\\') {
      if (at + 1 >= text.size()) return std::nullopt;
      if (text[at + 1] != '\n') {
        word += text[at + 1];
        in_word = true;
      }
      at += 2;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::exchange(word, {}));
      in_word = false;
      ++at;
    } else if (c == '\n' || text.substr(at, 2) == "||") {
      break;
    } else if (std::string_view("|&;<>()$`\"*?[#~=%").find(c) != std::string_view::npos) {
      return std::nullopt;
    } else {
      word += c;
      in_word = true;
      ++at;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string without_nul(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

bool is_ps_quote(std::string_view s, std::size_t i, std::size_t& length) {
  if (s[i] == '\'') return (length = 1), true;
  if (s.substr(i, 2) == "\xE2\x80" && i + 2 < s.size() &&
      static_cast<unsigned char>(s[i + 2]) >= 0x98 &&
      static_cast<unsigned char>(s[i + 2]) <= 0x9B) {
    return (length = 3), true;
  }
  return false;
}

// A PowerShell single-quoted string: a quote followed by a quote stands for
// the first one; a quote alone ends the string, which must be the end.
std::optional<std::string> read_ps_string(std::string_view s) {
  std::size_t q = 0;
  if (s.empty() || !is_ps_quote(s, 0, q) || q != 1) return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size();) {
    if (!is_ps_quote(s, i, q)) {
      out += s[i++];
      continue;
    }
    std::size_t next = 0;
    if (i + q < s.size() && is_ps_quote(s, i + q, next)) {
      out.append(s.substr(i, q));
      i += q + next;
      continue;
    }
    if (i + q != s.size()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first piece is the working directory, the others are arguments.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\x01', start);
    pieces.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const std::string workdir = pieces.front();
  const std::vector<std::string> args(pieces.begin() + 1, pieces.end());

  for (const std::string& piece : pieces) {
    if (read_ps_string(morvane::ps_quote(piece)) != piece) std::abort();
  }

  const std::string script = morvane::build_sh_launch_script("claude", args, workdir, true);
  std::size_t at = script.find("\ncd ");
  if (at == std::string::npos) std::abort();
  ++at;
  const auto cd = read_sh_command(script, at);
  const std::string dir = without_nul(workdir) == "-" ? "./-" : without_nul(workdir);
  if (!cd || *cd != Words{"cd", "--", dir}) std::abort();

  at = script.find("\n'claude' ");
  if (at == std::string::npos) at = script.find("\n'claude'\n");
  if (at == std::string::npos) std::abort();
  ++at;
  const auto run = read_sh_command(script, at);
  Words expected = {"claude"};
  for (const std::string& arg : args) expected.push_back(without_nul(arg));
  if (!run || *run != expected) std::abort();
  return 0;
}
