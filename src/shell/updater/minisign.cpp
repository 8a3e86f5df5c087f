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
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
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
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) {
    return fail("the public key is not an Ed25519 minisign key");
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<void> verify_signature(const PublicKey& key, std::string_view data,
                              std::string_view signature_file_base64) {
  if (sodium_init() < 0) return fail("the signature library could not start");
  auto lines = file_lines(signature_file_base64, "the signature");
  if (!lines) return fail(lines.error());
  if (lines->size() < 4 || !(*lines)[2].starts_with(kTrusted)) {
    return fail("the signature has no trusted comment");
  }
  auto raw = from_base64((*lines)[1]);
  if (!raw || raw->size() != 74) return fail("the signature is malformed");
  const std::string_view algorithm(raw->data(), 2);
  const bool prehashed = algorithm == "ED";
  if (!prehashed && algorithm != "Ed") return fail("the signature uses an unknown algorithm");
  if (std::memcmp(raw->data() + 2, key.key_id.data(), 8) != 0) {
    return fail("the signature was made with another key");
  }
  const std::string_view signature(raw->data() + 10, 64);

  std::string_view message = data;
  unsigned char digest[crypto_generichash_BYTES_MAX];
  if (prehashed) {
    crypto_generichash(digest, sizeof digest, bytes(data), data.size(), nullptr, 0);
    message = std::string_view(reinterpret_cast<const char*>(digest), sizeof digest);
  }
  if (crypto_sign_verify_detached(bytes(signature), bytes(message), message.size(),
                                  key.key.data()) != 0) {
    return fail("the signature does not match the package");
  }

  auto global = from_base64((*lines)[3]);
  if (!global || global->size() != 64) return fail("the signature's global signature is malformed");
  const std::string trusted = std::string(signature) + (*lines)[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(bytes(*global), bytes(trusted), trusted.size(),
                                  key.key.data()) != 0) {
    return fail("the signature's trusted comment does not verify");
  }
  return {};
}

}  // namespace morvane::updater
