// The home directory every path of the program starts from.
#pragma once

#include <filesystem>

namespace morvane {

// USERPROFILE when it is set, valid Unicode and not empty; else HOME under
// the same test; else ".". Read afresh on every call and used as it is: no
// trimming, no normalisation, no check that it exists. Never fails.
std::filesystem::path home_dir();

}  // namespace morvane
