// The updater's test support: an HTTPS server on 127.0.0.1 inside the test
// process, and a fixture of keys, signatures, a test CA and served files made
// in a temp directory per test suite (make_update_fixtures.sh, beside this file).
//
// The server: GET /NAME answers the file NAME of the served
// directory as it stands (it holds the whole HTTP response); a route added
// with `route` answers its name by code instead, which is how a test
// streams more bytes than it keeps anywhere, or trickles them.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/temp_home.h"

namespace morvane::updater::test {

// One accepted connection, as a route sees it.
class Connection {
 public:
  Connection(SSL* ssl, const std::atomic<bool>& stopping) : ssl_(ssl), stopping_(stopping) {}
  // False once the client has gone or the server stops.
  bool send(std::string_view bytes);
  bool stopping() const { return stopping_; }

 private:
  SSL* ssl_;
  const std::atomic<bool>& stopping_;
};

using Route = std::function<void(Connection&)>;

class HttpsServer {
 public:
  // Serves `dir` with the certificate and key files given.
  HttpsServer(std::filesystem::path dir, const std::filesystem::path& cert,
              const std::filesystem::path& key);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  int port() const { return port_; }
  void route(const std::string& name, Route answer);

 private:
  void accept_loop();
  void serve(int fd);

  std::filesystem::path dir_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A route that sends `size` bytes of body in 64 KiB pieces, with or without
// a Content-Length that announces them.
Route streamed_body(std::uint64_t size, bool announce_length);

// A route that announces `size` bytes and sends one every `interval`.
Route trickled_body(std::uint64_t size, std::chrono::milliseconds interval);

// The process's resident memory and its peak since the last reset, in KiB,
// from /proc/self/status.
std::uint64_t resident_kib();
std::uint64_t peak_resident_kib();
// Starts a new peak at the present resident size. False when the system
// does not allow it.
bool reset_peak_resident();

inline std::string trim_newline(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

class UpdateFixture {
 public:
  UpdateFixture() {
    const std::string script = MORVANE_UPDATE_FIXTURES_SCRIPT;
    const std::string cmd = script + " '" + dir_.path().string() + "'";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("fixture script failed");
  }
  // Starts the HTTPS server over the fixture directory.
  void start_server() {
    server_ = std::make_unique<HttpsServer>(dir_.path(), dir_ / "server.pem", dir_ / "server.key");
  }
  HttpsServer& server() { return *server_; }

  std::string url(const std::string& name) const {
    return "https://127.0.0.1:" + std::to_string(server_->port()) + "/" + name;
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
    testing::write_file(dir_ / name,
                        "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n"
                        "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  const testing::TempDir& dir() const { return dir_; }
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }

 private:
  testing::TempDir dir_;
  std::unique_ptr<HttpsServer> server_;
};

}  // namespace morvane::updater::test
