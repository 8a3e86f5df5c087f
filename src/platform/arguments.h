// The program's command-line arguments as UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace morvane::platform {

// The arguments main received, the program's name first. Here they are the
// bytes as given. On Windows they are read again from the UTF-16 command line
// (the narrow argv holds them in the ANSI code page, which loses what it
// cannot hold) and converted strictly: an argument with an unpaired surrogate
// is an error naming its position.
Result<std::vector<std::string>> utf8_arguments(int argc, char** argv);

}  // namespace morvane::platform
