/*
 * Tests the minisign checks against key, signature and package files that UpdateFixture makes once
 * for the whole suite. They cover a prehashed signature that verifies whatever piece size the hash
 * is fed in, each rejection that parse_signature reports, and malformed public keys.
 */
#include "shell/updater/minisign.h"

#include <gtest/gtest.h>

#include "testing/update_server.h"

namespace morvane::updater {
namespace {

class Minisign : public ::testing::Test {
 protected:
  // Static, so the fixture script runs once per suite rather than once per test; TearDownTestSuite
  // deletes it.
  static void SetUpTestSuite() { fixture_ = new test::UpdateFixture(); }
  static void TearDownTestSuite() { delete fixture_; }

  static PublicKey key(const char* name) {
    return parse_public_key(fixture_->base64_of(name)).value();
  }
  static std::array<std::uint8_t, 64> hash_of(std::string_view bytes, std::size_t piece) {
    FileHash hash;
    // Piece must be nonzero. For 10 bytes and a piece of 7 it feeds 7 bytes and then 3.
    for (std::size_t at = 0; at < bytes.size(); at += piece) hash.update(bytes.substr(at, piece));
    return hash.finish();
  }

  static test::UpdateFixture* fixture_;
};
test::UpdateFixture* Minisign::fixture_ = nullptr;

TEST_F(Minisign, VerifiesAPrehashedSignatureOverAFileFedInPieces) {
  const PublicKey a = key("a.pub");
  auto signature = parse_signature(a, fixture_->base64_of("package.minisig"));
  ASSERT_TRUE(signature) << signature.error();
  EXPECT_EQ(signature->trusted_comment, "morvane 0.2.0 linux-x86_64");
  const std::string package = fixture_->file("package");
  // Pieces of 1 byte, 7 bytes and the whole file must all give the same digest.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, package.size()}) {
    auto ok = verify_file_hash(a, *signature, hash_of(package, piece));
    EXPECT_TRUE(ok) << piece << ": " << ok.error();
  }
  EXPECT_EQ(verify_file_hash(a, *signature, hash_of(fixture_->file("tampered"), 4)).error(),
            "the signature does not match the package");
}

TEST_F(Minisign, RefusesEveryMismatch) {
  const PublicKey a = key("a.pub"), b = key("b.pub");
  const std::string good = fixture_->base64_of("package.minisig");
  // Signature a's key id does not match key b, so parsing stops before any cryptographic check.
  EXPECT_EQ(parse_signature(b, good).error(), "the signature was made with another key");
  EXPECT_EQ(parse_signature(a, fixture_->base64_of("package.otherkey.minisig")).error(),
            "the signature was made with another key");
  EXPECT_EQ(parse_signature(a, fixture_->base64_of("package.legacy.minisig")).error(),
            "the signature is in the legacy form, not prehashed");
  // An empty string decodes to an empty file with no lines, so it fails the file-shape test and
  // not the Base64 test.
  EXPECT_EQ(parse_signature(a, "").error(), "the signature is not a minisign file");
  EXPECT_EQ(parse_signature(a, "%%%").error(), "the signature is not valid Base64");

  // A changed trusted comment breaks the global signature.
  std::string file = fixture_->file("package.minisig");
  // Swaps 13 characters for 13, so the line structure, key id and signature bytes still pass. Only
  // the global signature over the comment can fail.
  file.replace(file.find("morvane 0.2.0"), 13, "morvane 9.9.9");
  test::UpdateFixture* f = fixture_;
  testing::write_file(f->dir() / "edited.minisig", file);
  EXPECT_EQ(parse_signature(a, f->base64_of("edited.minisig")).error(),
            "the signature's trusted comment does not verify");
}

TEST_F(Minisign, RefusesMalformedKeys) {
  EXPECT_FALSE(parse_public_key(""));
  EXPECT_FALSE(parse_public_key("bm90IGEga2V5"));  // "not a key"
  // A proper key parses, so the failures above come from the content and not from the call.
  EXPECT_TRUE(parse_public_key(fixture_->base64_of("b.pub")));
}

}  // namespace
}  // namespace morvane::updater
