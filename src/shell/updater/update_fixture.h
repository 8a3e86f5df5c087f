// Test fixture: keys, signatures, a test CA and an HTTPS server on
// 127.0.0.1 (openssl s_server), all made in a temp directory per test suite.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "testing/temp_home.h"

namespace morvane::updater::test {

extern "C" char** environ;

inline std::string trim_newline(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// A port that was free a moment ago.
inline int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

inline bool can_connect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

class UpdateFixture {
 public:
  UpdateFixture() {
    const std::string script = std::string(MORVANE_UPDATER_TESTDATA) + "/make_fixtures.sh";
    const std::string cmd = script + " '" + dir_.path().string() + "'";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("fixture script failed");
  }
  ~UpdateFixture() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

  // Starts the HTTPS server; it answers GET /NAME with the file NAME whole.
  void start_server() {
    port_ = free_port();
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    const std::string cert = (dir_ / "server.pem").string(), key = (dir_ / "server.key").string();
    const char* argv[] = {"openssl", "s_server", "-quiet",         "-HTTP", "-accept",
                          accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnp(&server_, "openssl", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 100 && !can_connect(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::string url(const std::string& name) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + name;
  }
  std::string file(const std::string& name) const { return testing::read_text(dir_ / name); }
  std::string base64_of(const std::string& name) const {
    const std::string cmd = "base64 -w0 '" + (dir_ / name).string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
    return trim_newline(out);
  }

  // Writes a feed offering `version` with package `package_name` and the
  // signature file `signature_name`, served as `name`.
  void write_feed(const std::string& name, const std::string& version,
                  const std::string& package_url, const std::string& signature_name) {
    const std::string body = R"({"version":")" + version +
                             R"(","notes":"Fixes.","pub_date":"2026-12-01T00:00:00Z",)" +
                             R"("platforms":{"linux-x86_64":{"url":")" + package_url +
                             R"(","signature":")" + base64_of(signature_name) + R"("}}})";
    testing::write_file(dir_ / name, "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n"
                                     "Content-Length: " + std::to_string(body.size()) +
                                         "\r\n\r\n" + body);
  }

  const testing::TempDir& dir() const { return dir_; }
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }

 private:
  testing::TempDir dir_;
  pid_t server_ = -1;
  int port_ = 0;
};

}  // namespace morvane::updater::test
