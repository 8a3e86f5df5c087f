/*
 * An HTTPS test server built on OpenSSL that runs inside the test process. The constructor loads
 * the certificate, binds a loopback port the system picks and starts accept_loop on its own
 * thread, which starts one serve thread per connection. serve reads the request head and answers
 * GET /NAME from a registered Route, or else sends the file's bytes raw. A shared atomic stopping_
 * lets the destructor cut off sends and the accept loop, and mutex_ guards routes_ and
 * connections_. Also here are route builders for large or slow bodies and readers of the process's
 * memory from /proc.
 */
#include "testing/update_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace morvane::updater::test {
namespace {

// Both file reads and streamed pieces go in 64 KiB chunks.
constexpr std::size_t kPiece = 64 * 1024;

std::string header(std::uint64_t size, bool announce_length) {
  std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n";
  // When announce_length is false, the body ends only when the connection closes, as HTTP/1.0
  // allows.
  if (announce_length) head += "Content-Length: " + std::to_string(size) + "\r\n";
  return head + "\r\n";
}

std::uint64_t status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Returns the number after the field name: "VmRSS:    1234 kB" gives 1234, since stoull skips
    // the leading spaces and stops at the unit. A missing field gives 0.
    if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
  }
  return 0;
}

}  // namespace

bool Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Checked before each write, so a long route ends promptly once the server stops.
    if (stopping_) return false;
    const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) return false;
    // A partial write leaves the rest for the next pass.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

HttpsServer::HttpsServer(std::filesystem::path dir, const std::filesystem::path& cert,
                         const std::filesystem::path& key)
    : dir_(std::move(dir)) {
  // A client that goes away mid-answer must not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (ctx_ == nullptr || SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("the test server's certificate does not load");
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed addr has port 0, so the system picks a free port, and getsockname reads it back
  // below.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("the test server cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // The thread starts last, after every member it uses is set.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpsServer::~HttpsServer() {
  // stopping_ is set before the shutdown, so accept_loop, woken by the failing accept4, returns
  // instead of retrying.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  // Connection threads are joined only after the acceptor has ended, so none is added while this
  // loop runs.
  for (std::thread& t : connections_) t.join();
  SSL_CTX_free(ctx_);
}

void HttpsServer::route(const std::string& name, Route answer) {
  std::lock_guard lock(mutex_);
  // A second route for the same name replaces the first.
  routes_[name] = std::move(answer);
}

void HttpsServer::accept_loop() {
  while (!stopping_) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    // Threads are joined only in the destructor, so each connection keeps its thread object until
    // then.
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void HttpsServer::serve(int fd) {
  SSL* ssl = SSL_new(ctx_);
  SSL_set_fd(ssl, fd);
  std::string request;
  if (SSL_accept(ssl) == 1) {
    char buf[4096];
    // Reads until the blank line that ends the headers, until 64 KiB have arrived, or until the
    // client stops; a body is never read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
  }
  // "GET /NAME HTTP/1.1"
  const auto start = request.find(" /"), end = request.find(' ', start + 2);
  // A failed handshake leaves request empty, so nothing is sent and only the cleanup runs.
  if (request.starts_with("GET ") && start != std::string::npos && end != std::string::npos) {
    // For "GET /a.bin HTTP/1.1", start is 3 and end is 10, giving a name of a.bin.
    const std::string name = request.substr(start + 2, end - start - 2);
    Route answer;
    {
      std::lock_guard lock(mutex_);
      // The route is copied under the lock and run outside it, so a slow route blocks neither
      // other connections nor route().
      if (auto it = routes_.find(name); it != routes_.end()) answer = it->second;
    }
    Connection connection(ssl, stopping_);
    if (answer) {
      answer(connection);
    } else if (std::ifstream file(dir_ / name, std::ios::binary); file) {
      char piece[kPiece];
      // The last, short read fails the stream but still leaves gcount bytes, which the second test
      // sends.
      while (file.read(piece, sizeof piece) || file.gcount() > 0) {
        if (!connection.send(std::string_view(piece, static_cast<std::size_t>(file.gcount())))) {
          break;
        }
      }
    } else {
      connection.send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
    SSL_shutdown(ssl);
  }
  SSL_free(ssl);
  ::close(fd);
}

Route streamed_body(std::uint64_t size, bool announce_length) {
  return [size, announce_length](Connection& c) {
    if (!c.send(header(size, announce_length))) return;
    const std::string piece(kPiece, 'x');
    for (std::uint64_t sent = 0; sent < size;) {
      // For a size of 100 KiB, the pieces are 64 KiB and then 36 KiB.
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - sent));
      if (!c.send(std::string_view(piece).substr(0, n))) return;
      sent += n;
    }
  };
}

Route trickled_body(std::uint64_t size, std::chrono::milliseconds interval) {
  return [size, interval](Connection& c) {
    if (!c.send(header(size, true))) return;
    // One byte per interval; checking stopping() here also skips the sleep once the server is
    // shutting down.
    for (std::uint64_t sent = 0; sent < size && !c.stopping(); ++sent) {
      if (!c.send("x")) return;
      std::this_thread::sleep_for(interval);
    }
  };
}

std::uint64_t resident_kib() { return status_kib("VmRSS:"); }
std::uint64_t peak_resident_kib() { return status_kib("VmHWM:"); }

bool reset_peak_resident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  // False when the file cannot be opened or written.
  return static_cast<bool>(clear);
}

}  // namespace morvane::updater::test
