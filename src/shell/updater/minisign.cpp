#include "shell/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace morvane::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

std::optional<std::string> from_base64(std::string_view text) {
  // An upper bound on the decoded size: 8 characters get room for 9 bytes and decode to at most 6.
  // With no ignore set and no end pointer, any character outside the alphabet, whitespace
  // included, makes decoding fail.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  // Shrinks the buffer from the bound to the bytes actually decoded.
  out.resize(len);
  return out;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Drops a carriage return so that CRLF files parse like LF ones. "x\r\ny\n" gives {"x", "y"}:
    // a final newline adds no empty line, but a blank line in the middle stays as an empty entry.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The decoded lines of a key or signature file given as Base64 of the file.
Result<std::vector<std::string>> file_lines(std::string_view file_base64, const char* what) {
  auto file = from_base64(file_base64);
  if (!file) return fail(std::string(what) + " is not valid Base64");
  auto lines = lines_of(*file);
  // Every minisign file needs at least the untrusted comment and the payload line that follows it.
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) {
    return fail(std::string(what) + " is not a minisign file");
  }
  return lines;
}

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view file_base64) {
  auto lines = file_lines(file_base64, "the public key");
  if (!lines) return fail(lines.error());
  auto raw = from_base64((*lines)[1]);
  // 42 bytes: the 2-byte algorithm "Ed", the 8-byte key id, then the 32-byte Ed25519 key, which
  // the copies below take from offsets 2 and 10.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
    return fail("the public key is not an Ed25519 minisign key");
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

FileHash::FileHash() {
  // Hashing needs no random source, only the library's CPU dispatch, which
  // falls back to portable code when the start fails.
  [[maybe_unused]] const int started = sodium_init();
  // An output length of 64 with no key makes this plain BLAKE2b-512, the hash the prehashed form
  // signs.
  crypto_generichash_init(&state_, nullptr, 0, 64);
}

void FileHash::update(std::string_view data) {
  crypto_generichash_update(&state_, bytes(data), data.size());
}

std::array<std::uint8_t, 64> FileHash::finish() {
  std::array<std::uint8_t, 64> digest{};
  crypto_generichash_final(&state_, digest.data(), digest.size());
  return digest;
}

Result<Signature> parse_signature(const PublicKey& key, std::string_view file_base64) {
  // Unlike hashing, verification needs the library started; a negative result is the only failure,
  // and repeated calls are harmless.
  if (sodium_init() < 0) return fail("the signature library could not start");
  auto lines = file_lines(file_base64, "the signature");
  if (!lines) return fail(lines.error());
  // Lines in order: untrusted comment, signature payload, trusted comment, global signature.
  if (lines->size() < 4 || !(*lines)[2].starts_with(kTrusted)) {
    return fail("the signature has no trusted comment");
  }
  auto raw = from_base64((*lines)[1]);
  // 74 bytes: the 2-byte algorithm, the 8-byte key id and the 64-byte signature.
  if (!raw || raw->size() != 74) return fail("the signature is malformed");
  const std::string_view algorithm(raw->data(), 2);
  // The comparison is case-sensitive: "Ed" marks the legacy form and "ED" the prehashed one.
  if (algorithm == "Ed") return fail("the signature is in the legacy form, not prehashed");
  if (algorithm != "ED") return fail("the signature uses an unknown algorithm");
  if (std::memcmp(raw->data() + 2, key.key_id.data(), 8) != 0) {
    return fail("the signature was made with another key");
  }
  Signature parsed;
  std::memcpy(parsed.signature.data(), raw->data() + 10, 64);
  parsed.trusted_comment = (*lines)[2].substr(kTrusted.size());

  auto global = from_base64((*lines)[3]);
  if (!global || global->size() != 64) return fail("the signature's global signature is malformed");
  // The global signature covers the 64 signature bytes followed by the comment text, so changing
  // either one breaks it.
  const std::string trusted = std::string(raw->data() + 10, 64) + parsed.trusted_comment;
  if (crypto_sign_verify_detached(bytes(*global), bytes(trusted), trusted.size(), key.key.data()) !=
      0) {
    return fail("the signature's trusted comment does not verify");
  }
  return parsed;
}

Result<void> verify_file_hash(const PublicKey& key, const Signature& signature,
                              const std::array<std::uint8_t, 64>& file_hash) {
  // The signed message is the 64-byte digest itself, which is why the hash can be built while the
  // package streams.
  if (crypto_sign_verify_detached(signature.signature.data(), file_hash.data(), file_hash.size(),
                                  key.key.data()) != 0) {
    return fail("the signature does not match the package");
  }
  return {};
}

}  // namespace morvane::updater
