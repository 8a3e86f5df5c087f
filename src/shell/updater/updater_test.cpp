/*
 * Tests the updater against one local HTTPS update server that the whole suite shares, with each
 * test getting a fresh directory whose executable is a shell script that writes "old version" into
 * the path it is given. Tests drive the public calls and then check three things: the exact error
 * text, the executable's bytes or what it prints when run, and how many package files are left
 * beside it. The memory tests compare peak resident growth against the size caps, which shows that
 * feeds and packages are bounded and streamed rather than held whole.
 */
#include "shell/updater/updater.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "testing/update_server.h"

namespace morvane::updater {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class Updater : public ::testing::Test {
 protected:
  // One server and fixture serve every test; routes that tests add with route() go onto this
  // shared server.
  static void SetUpTestSuite() {
    fixture_ = new test::UpdateFixture();
    fixture_->start_server();
  }
  static void TearDownTestSuite() { delete fixture_; }

  // The script echoes into "$1", so run_target can read which version ran; owner_all lets
  // std::system execute it. A current version of 0.1.0 makes the fixture's 0.2.0 release newer.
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

  // Version 0.2.0 and the config's linux-x86_64 platform must match the signature's trusted
  // comment, or release_signature refuses the update before any download.
  Update update_for(const std::string& package, const std::string& signature) {
    return Update{"0.2.0", "", "", fixture_->url(package), fixture_->base64_of(signature)};
  }

  // The executable's bytes, to show a refused update left it alone.
  std::string target_bytes() const { return testing::read_text(target_); }

  // Entries of the executable's directory besides the executable itself and
  // the file run_target writes.
  std::size_t strays() const {
    // Each bool counts as 0 or 1, so n counts only the entries that are neither the executable nor
    // "out".
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(exe_dir_.path())) {
      n += entry.path() != target_ && entry.path().filename() != "out";
    }
    return n;
  }

  // What the installed executable writes when run.
  std::string run_target() {
    const auto out = exe_dir_ / "out";
    const std::string cmd = "'" + target_.string() + "' '" + out.string() + "'";
    // A zero status means the script ran and exited normally; a missing execute bit or a broken
    // install fails here.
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

  // An equal version compares as 0 and an older one as negative, and both give an empty optional
  // rather than an error.
  for (const char* running : {"0.2.0", "0.3.0"}) {
    config_.current_version = running;
    auto none = check_for_update(config_, 15000ms);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(*none) << running;
  }
}

TEST_F(Updater, CheckFailures) {
  // The HTTPS check fails before libcurl starts, so port 1 is never contacted.
  config_.endpoint = "http://127.0.0.1:1/latest";
  EXPECT_EQ(check_for_update(config_, 1000ms).error(),
            "the address is not HTTPS: http://127.0.0.1:1/latest");

  config_.endpoint = fixture_->url("broken");
  EXPECT_EQ(check_for_update(config_, 15000ms).error(), "the release feed is not valid JSON");

  config_.endpoint = fixture_->url("latest");
  // Without the test CA the TLS handshake fails, so only the failure is checked and not libcurl's
  // wording.
  config_.ca_file = "";  // the system's store does not know the test CA
  EXPECT_FALSE(check_for_update(config_, 15000ms));
  config_.ca_file = fixture_->ca_file();

  // A server that accepts connections but never speaks.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes the kernel pick a free one, which getsockname then reads back. The
  // socket listens but never accepts, so the TLS handshake waits until the 300 ms limit ends it as
  // CURLE_OPERATION_TIMEDOUT.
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
  // Started and Finished bracket the events, so every index from 1 up to size minus 2 must be a
  // Progress event, and their chunk lengths must add up to the package size.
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

TEST_F(Updater, EachDownloadHasAFileOfItsOwnBesideTheExecutable) {
  // Two downloads at once must not write into one file.
  auto first = download_package(config_, update_for("pkg", "package.minisig"), [](auto&) {});
  // mkostemp gives each download its own six-character suffix, so the second download cannot reuse
  // the first one's file.
  auto second = download_package(config_, update_for("pkg", "package.minisig"), [](auto&) {});
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  for (const auto& path : {*first, *second}) {
    EXPECT_EQ(path.parent_path(), exe_dir_.path());
    EXPECT_EQ(testing::read_text(path), fixture_->file("package"));
  }
  ASSERT_TRUE(install_download(*first, target_));
  EXPECT_EQ(run_target(), "new version");
  // Installing renames the first file over the target, which leaves only the second one;
  // discard_download then unlinks it and releases its lock.
  EXPECT_EQ(strays(), 1u);
  discard_download(*second);
  EXPECT_EQ(strays(), 0u);
}

// The program ends without destructors: what it removes as it ends is
// every package it made and did not install, the one still trickling in
// and the verified one waiting for its install alike.
TEST_F(Updater, TheProgramsEndRemovesEveryPackageItDidNotInstall) {
  auto waiting = download_package(config_, update_for("pkg", "package.minisig"), [](auto&) {});
  ASSERT_TRUE(waiting) << waiting.error();
  fixture_->server().route("pkg-slow", test::trickled_body(100000, 20ms));
  // A floor of 0 turns off the stall check, so only the 3000 ms limit ends the trickle.
  config_.limits.floor_bytes_per_second = 0;
  config_.limits.package_time_limit = 3000ms;
  std::atomic<int> chunks{0};
  auto running = std::async(std::launch::async, [&] {
    return download_package(config_, update_for("pkg-slow", "package.minisig"),
                            [&](const json&) { ++chunks; });
  });
  // Three events are Started plus two Progress chunks, which shows the second file exists and is
  // being written before the removal.
  for (int i = 0; i < 1000 && chunks < 3; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_GE(chunks, 3) << "the trickle never started";
  // The verified package waiting for install and the download still running.
  ASSERT_EQ(strays(), 2u);

  const std::string before = target_bytes();
  remove_unfinished_downloads();
  EXPECT_EQ(strays(), 0u);
  // The download keeps writing through its own descriptor into the unlinked file until the time
  // limit, and its destructor's drop then finds nothing registered.
  EXPECT_FALSE(running.get());  // ends on its time limit, into a removed file
  EXPECT_EQ(strays(), 0u);
  EXPECT_EQ(target_bytes(), before);
}

// At start, what a killed or crashed run left is removed; a package that
// another running instance holds, another file, a link and a folder stay.
TEST_F(Updater, TheStartSweepTakesOnlyAbandonedPackages) {
  namespace fs = std::filesystem;
  // The name is the prefix plus six characters and nobody holds a lock on it, so the sweep takes
  // it.
  const fs::path left = exe_dir_ / ".morvane.update-a1B2c3";
  testing::write_file(left, "half a package");
  // Its registered descriptor holds an flock. The sweep's openat makes a new open file
  // description, so its LOCK_NB attempt fails even inside this same process, just as it would in
  // another instance.
  auto held = download_package(config_, update_for("pkg", "package.minisig"), [](auto&) {});
  ASSERT_TRUE(held) << held.error();
  // The names fail the match in different ways: a suffix that is not six characters long, another
  // executable's prefix, and a name with no leading dot.
  const fs::path others[] = {exe_dir_ / ".morvane.update-notes.txt",
                             exe_dir_ / ".other.update-a1B2c3", exe_dir_ / "morvane.update-a1B2c3"};
  for (const fs::path& p : others) testing::write_file(p, "mine");
  fs::create_directory(exe_dir_ / ".morvane.update-dir123");
  // O_NOFOLLOW makes openat fail on the link, so neither the link nor the script it points to is
  // removed.
  fs::create_symlink(target_, exe_dir_ / ".morvane.update-link12");

  sweep_abandoned_downloads(target_);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(*held)) << "another instance's package";
  for (const fs::path& p : others) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_directory(exe_dir_ / ".morvane.update-dir123"));
  EXPECT_TRUE(fs::is_symlink(exe_dir_ / ".morvane.update-link12"));
  EXPECT_EQ(testing::read_text(target_).substr(0, 9), "#!/bin/sh");

  discard_download(*held);
  for (const fs::path& p : others) fs::remove(p);
  fs::remove(exe_dir_ / ".morvane.update-dir123");
  fs::remove(exe_dir_ / ".morvane.update-link12");
  EXPECT_EQ(strays(), 0u);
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
  // The signature check passes first, so this refusal comes from the URL check, before any file is
  // made.
  http.url = "http://127.0.0.1/pkg";
  config_.pubkey = fixture_->base64_of("a.pub");
  EXPECT_EQ(download_and_install(config_, http, [](auto&) {}).error(),
            "the address is not HTTPS: http://127.0.0.1/pkg");
  Update unsigned_update = update_for("pkg", "package.minisig");
  unsigned_update.signature = "";
  EXPECT_EQ(download_and_install(config_, unsigned_update, [](auto&) {}).error(),
            "the signature is not a minisign file");
  EXPECT_EQ(run_target(), "old version");
  EXPECT_EQ(strays(), 0u) << "no temporary file stays behind";
}

TEST_F(Updater, TheSignatureMustNameTheOfferedReleaseAndThisPlatform) {
  struct Case {
    const char* version;
    const char* signature;
    std::string_view error;
  };
  // Each signature is valid under the configured key, but its trusted comment names another
  // release, another platform, or neither. Version 9.9.9 is newer than 0.1.0, so check_for_update
  // reaches the signature check instead of returning nothing.
  const Case refused[] = {
      // An old release's package and its own valid signature, offered as new.
      {"9.9.9", "package.old.minisig",
       "the signature is for morvane 0.0.1 linux-x86_64, not 9.9.9 linux-x86_64"},
      {"0.2.0", "package.windows.minisig",
       "the signature is for morvane 0.2.0 windows-x86_64, not 0.2.0 linux-x86_64"},
      {"0.2.0", "package.plain.minisig", "the signature is for timestamp:"},
  };
  const std::string before = target_bytes();
  for (const Case& c : refused) {
    fixture_->write_feed("latest", c.version, fixture_->url("pkg"), c.signature);
    auto check = check_for_update(config_, 15000ms);
    ASSERT_FALSE(check) << c.signature;
    EXPECT_TRUE(check.error().starts_with(c.error)) << check.error();

    Update update = update_for("pkg", c.signature);
    update.version = c.version;
    auto installed = download_and_install(config_, update, [](auto&) {});
    ASSERT_FALSE(installed) << c.signature;
    // Both calls go through release_signature, so the feed check and the install refuse with the
    // same text.
    EXPECT_EQ(installed.error(), check.error());
    EXPECT_EQ(target_bytes(), before) << c.signature;
    EXPECT_EQ(strays(), 0u) << c.signature;
  }

  // The comment that names the release and the platform installs.
  config_.platform = "windows-x86_64";
  ASSERT_TRUE(
      download_and_install(config_, update_for("pkg", "package.windows.minisig"), [](auto&) {}));
  EXPECT_EQ(run_target(), "new version");
}

// The growth of the process's peak resident memory, in KiB, while `work` runs.
template <class Work>
std::uint64_t peak_growth_kib(Work work) {
  // Resetting the peak keeps the memory used by earlier tests out of the measurement; a peak no
  // higher than the starting size counts as 0.
  EXPECT_TRUE(test::reset_peak_resident()) << "the peak resident size cannot be reset";
  const std::uint64_t before = test::resident_kib();
  work();
  const std::uint64_t peak = test::peak_resident_kib();
  return peak > before ? peak - before : 0;
}

// Redefined here because updater.cpp keeps its kMiB in an anonymous namespace.
constexpr std::uint64_t kMiB = 1024 * 1024;

TEST_F(Updater, AFeedPastItsCapIsRefusedWithoutHoldingIt) {
  // The two routes differ only in streamed_body's last argument, and both must fail with the same
  // message: one stops in on_data when the received bytes pass the cap, the other as
  // CURLE_FILESIZE_EXCEEDED.
  fixture_->server().route("feed-endless", test::streamed_body(64 * kMiB, false));
  fixture_->server().route("feed-announced", test::streamed_body(64 * kMiB, true));
  for (const char* feed : {"feed-endless", "feed-announced"}) {
    config_.endpoint = fixture_->url(feed);
    Result<std::optional<Update>> found;
    const auto growth = peak_growth_kib([&] { found = check_for_update(config_, 15000ms); });
    ASSERT_FALSE(found) << feed;
    EXPECT_EQ(found.error(), "the release feed is larger than 1 MiB");
    // The 1 MiB feed cap plus 4 MiB of slack, far below the 64 MiB served.
    EXPECT_LT(growth, (1 + 4) * 1024u) << feed;
  }
}

TEST_F(Updater, APackageStreamsToDiskAndPastItsCapIsRefused) {
  // 24 MiB in, far less resident: the package never sits whole in memory.
  std::uint64_t received = 0;
  Result<void> installed;
  auto growth = peak_growth_kib([&] {
    installed =
        download_and_install(config_, update_for("pkg-big", "big.minisig"), [&](const json& e) {
          if (e["event"] == "Progress") {
            received += e["data"]["chunkLength"].get<std::uint64_t>();
          }
        });
  });
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(received, std::filesystem::file_size(fixture_->dir() / "big"));
  // The growth stays under 8 MiB while the whole package passes through the hash and the file in
  // chunks.
  EXPECT_LT(growth, 8 * 1024u);
  EXPECT_EQ(run_target(), "big version");

  // The earlier install replaced the script, so the old one is written back before the refusals.
  testing::write_file(target_, "#!/bin/sh\necho \"old version\" > \"$1\"\n");
  const std::string before = target_bytes();
  config_.limits.max_package_bytes = 8 * kMiB;
  fixture_->server().route("pkg-endless", test::streamed_body(64 * kMiB, false));
  fixture_->server().route("pkg-announced", test::streamed_body(64 * kMiB, true));
  for (const char* package : {"pkg-endless", "pkg-announced"}) {
    growth = peak_growth_kib([&] {
      installed =
          download_and_install(config_, update_for(package, "package.minisig"), [](auto&) {});
    });
    ASSERT_FALSE(installed) << package;
    // size_text(8 * 1048576) divides evenly by a MiB and gives "8 MiB".
    EXPECT_EQ(installed.error(), "the package is larger than 8 MiB");
    EXPECT_LT(growth, (8 + 4) * 1024u) << package;
    EXPECT_EQ(target_bytes(), before) << package;
    // The destructor of DownloadFile removes the partly written file on every failure path.
    EXPECT_EQ(strays(), 0u) << package;
  }
}

TEST_F(Updater, ADownloadThatStallsOrRunsPastItsLimitStops) {
  // One byte every 100 ms: 20 bytes where a 2 s window at 1 KiB/s needs 2048.
  fixture_->server().route("pkg-trickle", test::trickled_body(100000, 100ms));
  struct Case {
    std::uint64_t floor;
    std::chrono::milliseconds window, limit;
    std::string_view error;
  };
  const Case cases[] = {
      {1024, 2000ms, 600000ms, "the download stalled: under 1 KiB/s for 2 s"},
      {0, 0ms, 1500ms, "the download took longer than 1500 ms"},
  };
  const std::string before = target_bytes();
  for (const Case& c : cases) {
    config_.limits.floor_bytes_per_second = c.floor;
    config_.limits.floor_window = c.window;
    config_.limits.package_time_limit = c.limit;
    auto pending = std::async(std::launch::async, [&] {
      return download_and_install(config_, update_for("pkg-trickle", "package.minisig"),
                                  [](auto&) {});
    });
    // Bounds the test if neither the stall check nor the time limit ever ends the download.
    ASSERT_EQ(pending.wait_for(60s), std::future_status::ready) << c.error;
    const Result<void> result = pending.get();
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(target_bytes(), before);
    EXPECT_EQ(strays(), 0u);
  }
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
  // Gives the child time to exec, so that /proc/pid/exe names the copied program.
  std::this_thread::sleep_for(100ms);
  // The rename replaces the file that the running process was started from, so the kernel's link
  // now ends in " (deleted)".
  std::filesystem::rename(dir / "sleeper.new", program);
  const auto link = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(link.ends_with(" (deleted)")) << link;
  EXPECT_EQ(executable_from_link(link), program);
  // A path with no suffix comes back unchanged.
  EXPECT_EQ(executable_from_link(program.string()), program);
  EXPECT_FALSE(current_executable().empty());
}

TEST(ParseRelease, NamesWhatIsMissing) {
  // parse_release checks the version first, then the platforms object, then the entry, then url
  // and signature, so each input fails at the first field it lacks.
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
