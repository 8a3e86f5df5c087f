#include "shell/updater/updater.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>

#include "shell/updater/update_fixture.h"

namespace morvane::updater {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class Updater : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new test::UpdateFixture();
    fixture_->start_server();
  }
  static void TearDownTestSuite() { delete fixture_; }

  void SetUp() override {
    target_ = exe_dir_ / "morvane";
    testing::write_file(target_, "#!/bin/sh\necho \"old version\" > \"$1\"\n");
    std::filesystem::permissions(target_, std::filesystem::perms::owner_all);
    config_.endpoint = fixture_->url("latest");
    config_.pubkey = fixture_->base64_of("a.pub");
    config_.current_version = "0.1.0";
    config_.platform = "linux-x86_64";
    config_.ca_file = fixture_->ca_file();
    config_.executable = target_;
  }

  Update update_for(const std::string& package, const std::string& signature) {
    return Update{"0.2.0", "", "", fixture_->url(package), fixture_->base64_of(signature)};
  }

  // What the installed executable writes when run.
  std::string run_target() {
    const auto out = exe_dir_ / "out";
    const std::string cmd = "'" + target_.string() + "' '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return test::trim_newline(testing::read_text(out));
  }

  static test::UpdateFixture* fixture_;
  testing::TempDir exe_dir_;
  std::filesystem::path target_;
  UpdaterConfig config_;
};
test::UpdateFixture* Updater::fixture_ = nullptr;

TEST_F(Updater, FindsANewerVersionAndNothingOtherwise) {
  fixture_->write_feed("latest", "0.2.0", fixture_->url("pkg"), "package.minisig");
  auto found = check_for_update(config_, 15000ms);
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->version, "0.2.0");
  EXPECT_EQ((*found)->url, fixture_->url("pkg"));

  for (const char* running : {"0.2.0", "0.3.0"}) {
    config_.current_version = running;
    auto none = check_for_update(config_, 15000ms);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(*none) << running;
  }
}

TEST_F(Updater, CheckFailures) {
  config_.endpoint = "http://127.0.0.1:1/latest";
  EXPECT_EQ(check_for_update(config_, 1000ms).error(),
            "the address is not HTTPS: http://127.0.0.1:1/latest");

  config_.endpoint = fixture_->url("broken");
  EXPECT_EQ(check_for_update(config_, 15000ms).error(), "the release feed is not valid JSON");

  config_.endpoint = fixture_->url("latest");
  config_.ca_file = "";  // the system's store does not know the test CA
  EXPECT_FALSE(check_for_update(config_, 15000ms));
  config_.ca_file = fixture_->ca_file();

  // A server that accepts connections but never speaks.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(s, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  config_.endpoint = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/latest";
  EXPECT_EQ(check_for_update(config_, 300ms).error(), "timed out");
  ::close(s);
}

TEST_F(Updater, InstallsAVerifiedPackageWithProgressInOrder) {
  std::vector<json> events;
  auto ok = download_and_install(config_, update_for("pkg", "package.minisig"),
                                 [&](const json& e) { events.push_back(e); });
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(run_target(), "new version");

  const auto size = fixture_->file("package").size();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", size}}}}));
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
  std::size_t total = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    total += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(total, size);
}

TEST_F(Updater, RefusedPackagesLeaveTheOldProgramWhole) {
  struct Case {
    const char* package;
    const char* signature;
    const char* pubkey;
    const char* error;
  };
  const Case cases[] = {
      {"pkg-tampered", "package.minisig", "a.pub", "the signature does not match the package"},
      {"pkg", "package.minisig", "b.pub", "the signature was made with another key"},
      {"pkg-short", "package.minisig", "a.pub", "the download was cut short"},
  };
  for (const auto& c : cases) {
    config_.pubkey = fixture_->base64_of(c.pubkey);
    auto result = download_and_install(config_, update_for(c.package, c.signature), [](auto&) {});
    ASSERT_FALSE(result) << c.package;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(run_target(), "old version") << c.package;
  }

  Update http = update_for("pkg", "package.minisig");
  http.url = "http://127.0.0.1/pkg";
  config_.pubkey = fixture_->base64_of("a.pub");
  EXPECT_EQ(download_and_install(config_, http, [](auto&) {}).error(),
            "the address is not HTTPS: http://127.0.0.1/pkg");
  Update unsigned_update = update_for("pkg", "package.minisig");
  unsigned_update.signature = "";
  EXPECT_EQ(download_and_install(config_, unsigned_update, [](auto&) {}).error(),
            "the signature is not a minisign file");
  EXPECT_EQ(run_target(), "old version");
  const auto files = std::distance(std::filesystem::directory_iterator(exe_dir_.path()),
                                   std::filesystem::directory_iterator());
  EXPECT_EQ(files, 2)
      << "no temporary file stays behind";
}

TEST(CurrentExecutable, StillNamesTheFileAfterItWasReplaced) {
  // A running program whose file an install renamed over: the system's link
  // then carries " (deleted)", and the restart must start the file's path.
  testing::TempDir dir;
  const auto program = dir / "sleeper";
  std::filesystem::copy_file("/bin/sleep", program);
  std::filesystem::copy_file("/bin/sleep", dir / "sleeper.new");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), "sleeper", "5", nullptr);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(100ms);
  std::filesystem::rename(dir / "sleeper.new", program);
  const auto link =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(link.ends_with(" (deleted)")) << link;
  EXPECT_EQ(executable_from_link(link), program);
  EXPECT_EQ(executable_from_link(program.string()), program);
  EXPECT_FALSE(current_executable().empty());
}

TEST(ParseRelease, NamesWhatIsMissing) {
  EXPECT_EQ(parse_release(R"({"version":"x"})", "linux-x86_64").error(),
            "the release feed has no valid version");
  EXPECT_EQ(parse_release(R"({"version":"1.0.0"})", "linux-x86_64").error(),
            "the release feed lists no platforms");
  EXPECT_EQ(parse_release(R"({"version":"1.0.0","platforms":{}})", "linux-x86_64").error(),
            "the release feed has no package for linux-x86_64");
  EXPECT_EQ(parse_release(R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x"}}})",
                          "linux-x86_64")
                .error(),
            "the release feed has no signature for the package");
}

}  // namespace
}  // namespace morvane::updater
