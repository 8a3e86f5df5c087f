/*
 * Builds the two launcher scripts as text, PowerShell and POSIX sh, writing every value as one
 * literal word. The PowerShell side stacks three layers: ps_quote doubles each quote that ends a
 * single-quoted string, ps_literal drops NULs and splits out carriage returns, and ps_argument
 * first rewrites an agent argument with powershell_native_argument so 5.1's native call hands it
 * over whole. The sh side has one layer, sh_quote, used for the directory, program, arguments and
 * messages. Each builder stops before the removal line, which the caller appends from the matching
 * removal function.
 */
#include "launch/launch_script.h"

#include "platform/windows_rules.h"

namespace morvane {
namespace {

// The quotes that end a PowerShell single-quoted string: ' and the UTF-8
// forms of U+2018, U+2019, U+201A and U+201B.
std::size_t ps_quote_length(std::string_view text, std::size_t at) {
  if (text[at] == '\'') return 1;
  // U+2018 to U+201B are E2 80 98 to E2 80 9B in UTF-8; the size check makes a cut-off E2 80 at
  // the very end count as two plain bytes.
  if (text.substr(at, 2) == "\xE2\x80" && at + 2 < text.size()) {
    const unsigned char last = static_cast<unsigned char>(text[at + 2]);
    // For example U+2019 (E2 80 99) gives 3, while U+201C (E2 80 9C) gives 0 and is copied
    // unchanged.
    if (last >= 0x98 && last <= 0x9B) return 3;
  }
  return 0;
}

std::string without_nul(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\0') out += c;
  }
  return out;
}

}  // namespace

std::string ps_quote(std::string_view text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t quote = ps_quote_length(text, i);
    if (quote == 0) {
      out += text[i++];
      continue;
    }
    // PowerShell reads a doubled quote as one literal quote, so it's becomes 'it''s' and a U+2019
    // is written twice.
    out.append(text.substr(i, quote)).append(text.substr(i, quote));
    i += quote;
  }
  out += '\'';
  return out;
}

std::string ps_literal(std::string_view text) {
  const std::string clean = without_nul(text);
  // Without a carriage return the text needs only one single-quoted string.
  if (clean.find('\r') == std::string::npos) return ps_quote(clean);
  std::string out = "(";
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = clean.find('\r', start);
    // When no carriage return is left, cr is npos, cr - start is huge and substr takes the rest;
    // so "a\rb" gives ('a' + "`r" + 'b') and a trailing carriage return ends in an empty '' piece.
    out += ps_quote(std::string_view(clean).substr(start, cr - start));
    if (cr == std::string::npos) break;
    // Inside double quotes `r is PowerShell's escape for a carriage return, so the script's bytes
    // never hold one.
    out += " + \"`r\" + ";
    start = cr + 1;
  }
  out += ')';
  return out;
}

std::string ps_argument(std::string_view arg) {
  // Left out before the quoting, which counts the backslashes before a quote.
  return ps_literal(platform::windows::powershell_native_argument(without_nul(arg)));
}

std::string build_launch_script(std::string_view exe, std::span<const std::string> args,
                                std::string_view workdir, bool wait_for_enter,
                                std::string_view notice) {
  std::string script(kUtf8ByteOrderMark);
  // With Stop, a failing Set-Location ends the script instead of starting the agent in another
  // directory.
  script += "$ErrorActionPreference = 'Stop'\n";
  script += "Set-Location -LiteralPath " + ps_quote(workdir) + "\n";
  script += "$cmdArgs = @(\n";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A comma after every element but the last; with no arguments the array is written as @(
    // followed by ) on the next line, which is empty.
    script += "  " + ps_argument(args[i]) + (i + 1 < args.size() ? ",\n" : "\n");
  }
  script += ")\n";
  if (!notice.empty()) script += "Write-Host " + ps_quote(notice) + "\n";
  // The call operator runs the quoted path, and splatting @cmdArgs passes each array element as
  // its own argument.
  script += "& " + ps_quote(exe) + " @cmdArgs\n";
  // A native program's exit status never stops the script; it is read here.
  const std::string show_status = "Write-Host (" +
                                  ps_quote(std::string(exe) + " ended with status ") +
                                  " + $agentStatus + '.')";
  // Saved right after the call, so the lines below test the agent's status and not that of a later
  // command.
  script += "$agentStatus = $LASTEXITCODE\n";
  if (wait_for_enter) {
    script += "if ($agentStatus -ne 0) { " + show_status + " }\n";
    script += "Read-Host 'Press Enter to close'\n";
  } else {
    // Without wait_for_enter the pause is in the failure branch only, so a successful agent closes
    // the window at once.
    script += "if ($agentStatus -ne 0) { " + show_status + "; Read-Host 'Press Enter to close' }\n";
  }
  return script;
}

std::string ps_removal_line(std::string_view run_dir) {
  // SilentlyContinue keeps a failed removal from raising an error, even under the Stop preference
  // set at the top.
  return "Remove-Item -Recurse -Force -LiteralPath " + ps_quote(run_dir) +
         " -ErrorAction SilentlyContinue\n";
}

std::string sh_quote(std::string_view text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    if (c == '\'') {
      // Ends the quoted word, adds an escaped quote, and opens a new quoted word; the shell joins
      // the three into one word.
      out += "'\\''";
    } else if (c != '\0') {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string build_sh_launch_script(std::string_view exe, std::span<const std::string> args,
                                   std::string_view workdir, bool wait_for_enter,
                                   std::string_view notice) {
  // "cd -" would go to $OLDPWD, whatever follows "--".
  std::string dir = sh_quote(workdir);
  // Only the exact word "-" is rewritten; './-' names the same directory without being the dash
  // that cd treats specially.
  if (dir == "'-'") dir = "'./-'";
  const std::string program = sh_quote(exe);
  std::string script = "#!/bin/sh\n";
  script += "pause() { printf '%s' 'Press Enter to close: '; read -r _; }\n";
  // On a failed cd the script pauses and exits with status 1 before reaching the removal line, so
  // the run directory stays.
  script += "cd -- " + dir + " || { pause; exit 1; }\n";
  // command -v checks that the program can be found; when it cannot, the script reports it on
  // stderr, pauses and exits with 127, the shell's not-found status.
  script += "command -v " + program + " >/dev/null 2>&1 || { printf '%s\\n' " +
            sh_quote(std::string(exe) + ": command not found") + " >&2; pause; exit 127; }\n";
  if (!notice.empty()) script += "printf '%s\\n' " + sh_quote(notice) + "\n";
  script += program;
  // Each argument goes on its own continuation line; the backslash before each line feed joins
  // them into one command.
  for (const std::string& arg : args) script += " \\\n  " + sh_quote(arg);
  script += "\n";
  const std::string show_status =
      "printf '%s ended with status %s.\\n' " + program + " \"$agent_status\"";
  // Read on the line right after the agent, so $? is still the agent's exit status.
  script += "agent_status=$?\n";
  if (wait_for_enter) {
    // With wait_for_enter the status is shown only on failure, and the pause follows in every
    // case.
    script += "[ \"$agent_status\" -eq 0 ] || " + show_status + "\n";
    script += "pause\n";
  } else {
    // The braces group the message and the pause, so both run only after a non-zero status.
    script += "[ \"$agent_status\" -eq 0 ] || { " + show_status + "; pause; }\n";
  }
  return script;
}

std::string sh_removal_line(std::string_view run_dir) {
  return "rm -rf -- " + sh_quote(run_dir) + "\n";
}

}  // namespace morvane
