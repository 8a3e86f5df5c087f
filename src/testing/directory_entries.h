// A directory's listing as a map from each entry's name to the rest of what
// the listing said of it, for the listing tests of both systems.
#pragma once

#include <map>
#include <string>

#include "platform/fs.h"

namespace morvane::testing {

inline std::map<std::string, platform::DirEntry> entries_of(const platform::Directory& dir) {
  std::map<std::string, platform::DirEntry> out;
  dir.list([&](const platform::DirEntry& e) {
    platform::DirEntry copy = e;
    copy.name = {};
    out.emplace(std::string(e.name), copy);
  });
  return out;
}

}  // namespace morvane::testing
