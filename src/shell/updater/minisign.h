// Verification of minisign signatures (Ed25519), the form releases are
// signed in. Keys and signatures travel as the Base64 of their whole files.
//
// Only the prehashed form (minisign's default, the signature made over the
// BLAKE2b-512 hash of the file) is taken: it lets a package be checked as it
// streams to disk. The legacy form signs the file itself, so checking it
// would need the whole package in memory; it is refused.
#pragma once

#include <sodium.h>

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

// A signature file whose key id and global signature have been checked, so
// its trusted comment is the key holder's own words.
struct Signature {
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
};

// The BLAKE2b-512 hash of a file, fed in pieces.
class FileHash {
 public:
  FileHash();
  void update(std::string_view bytes);
  std::array<std::uint8_t, 64> finish();

 private:
  crypto_generichash_state state_;
};

// Reads the Base64 of a minisign public key file ("untrusted comment: …"
// line, then the Base64 key line).
[[nodiscard]] Result<PublicKey> parse_public_key(std::string_view file_base64);

// Reads the Base64 of a minisign signature file made with `key`: the key id
// must be the key's, the form prehashed, and the global signature over the
// signature and its trusted comment must verify. The error says which test
// failed. Needs no byte of the signed file.
[[nodiscard]] Result<Signature> parse_signature(const PublicKey& key, std::string_view file_base64);

// Whether `signature` signs the file whose hash is `file_hash`.
[[nodiscard]] Result<void> verify_file_hash(const PublicKey& key, const Signature& signature,
                                            const std::array<std::uint8_t, 64>& file_hash);

}  // namespace morvane::updater
