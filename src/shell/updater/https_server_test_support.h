// Test support: an HTTPS server on 127.0.0.1 inside the test process, for
// the updater's tests. GET /NAME answers the file NAME of the served
// directory as it stands (it holds the whole HTTP response); a route added
// with `route` answers its name by code instead, which is how a test
// streams more bytes than it keeps anywhere, or trickles them.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

}  // namespace morvane::updater::test
