// Verification of minisign signatures (Ed25519), the form releases are
// signed in. Keys and signatures travel as the Base64 of their whole files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace morvane::updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads the Base64 of a minisign public key file ("untrusted comment: …"
// line, then the Base64 key line).
[[nodiscard]] Result<PublicKey> parse_public_key(std::string_view file_base64);

// Checks `data` against the Base64 of a minisign signature file: the key id
// must be the key's, the signature (plain, or over the BLAKE2b-512 hash of
// the data for the prehashed form) must verify, and so must the global
// signature over the signature and its trusted comment. The error says which
// test failed.
[[nodiscard]] Result<void> verify_signature(const PublicKey& key, std::string_view data,
                                            std::string_view signature_file_base64);

}  // namespace morvane::updater
