#include "shell/updater/minisign.h"

#include <gtest/gtest.h>

#include "shell/updater/update_fixture.h"

namespace morvane::updater {
namespace {

class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture_ = new test::UpdateFixture(); }
  static void TearDownTestSuite() { delete fixture_; }
  static test::UpdateFixture* fixture_;
};
test::UpdateFixture* Minisign::fixture_ = nullptr;

TEST_F(Minisign, VerifiesPrehashedAndLegacySignatures) {
  auto key = parse_public_key(fixture_->base64_of("a.pub"));
  ASSERT_TRUE(key) << key.error();
  const std::string package = fixture_->file("package");
  for (const char* sig : {"package.minisig", "package.legacy.minisig"}) {
    auto ok = verify_signature(*key, package, fixture_->base64_of(sig));
    EXPECT_TRUE(ok) << sig << ": " << ok.error();
  }
}

TEST_F(Minisign, RefusesEveryMismatch) {
  auto key_a = parse_public_key(fixture_->base64_of("a.pub")).value();
  auto key_b = parse_public_key(fixture_->base64_of("b.pub")).value();
  const std::string package = fixture_->file("package");
  const std::string good = fixture_->base64_of("package.minisig");

  EXPECT_EQ(verify_signature(key_a, fixture_->file("tampered"), good).error(),
            "the signature does not match the package");
  EXPECT_EQ(verify_signature(key_b, package, good).error(),
            "the signature was made with another key");
  EXPECT_EQ(verify_signature(key_a, package, fixture_->base64_of("package.otherkey.minisig")).error(),
            "the signature was made with another key");
  EXPECT_EQ(verify_signature(key_a, package, "").error(), "the signature is not a minisign file");
  EXPECT_EQ(verify_signature(key_a, package, "%%%").error(), "the signature is not valid Base64");

  // A changed trusted comment breaks the global signature.
  std::string file = fixture_->file("package.minisig");
  file.replace(file.find("morvane 0.2.0"), 13, "morvane 9.9.9");
  test::UpdateFixture* f = fixture_;
  testing::write_file(f->dir() / "edited.minisig", file);
  EXPECT_EQ(verify_signature(key_a, package, f->base64_of("edited.minisig")).error(),
            "the signature's trusted comment does not verify");
}

TEST_F(Minisign, RefusesMalformedKeys) {
  EXPECT_FALSE(parse_public_key(""));
  EXPECT_FALSE(parse_public_key("bm90IGEga2V5"));  // "not a key"
  EXPECT_TRUE(parse_public_key(fixture_->base64_of("b.pub")));
}

}  // namespace
}  // namespace morvane::updater
