// Brotli decoding, shared by the build step (which checks every stream it
// writes) and the asset server (which unpacks a file per request).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace morvane::app {

// The bytes of a whole brotli stream, or nothing when the stream is corrupt,
// truncated or followed by stray bytes.
std::optional<std::string> brotli_decode(std::span<const unsigned char> stream);

}  // namespace morvane::app
