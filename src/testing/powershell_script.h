// Reading launcher.ps1 back in tests: the value of each expression of its
// argument array, as PowerShell evaluates it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// The value of one expression the script writes for a text: a single-quoted
// string (a doubled quote, typographic ones included, stands for one) or,
// in parentheses, such strings joined by + "`r" +. Fails the test on any
// other form.
std::string read_ps_literal(std::string_view expression);

// The values of the "$cmdArgs = @(" array of `script`, in order.
std::vector<std::string> argument_values(std::string_view script);

}  // namespace morvane::testing
