#include "platform/arguments.h"

namespace morvane::platform {

Result<std::vector<std::string>> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace morvane::platform
