// Removal of a whole tree that never leaves it through a link.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace morvane::platform {

// Removes `path` and everything under it. A link, at the top or anywhere
// below, is removed as the link itself and what it points to is never
// touched (on Windows the same holds for junctions). Goes on past failures,
// removing what it can; the error is the system's message for the first one.
[[nodiscard]] Result<void> remove_tree(const std::filesystem::path& path);

}  // namespace morvane::platform
