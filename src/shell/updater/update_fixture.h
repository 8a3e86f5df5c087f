// Test fixture: keys, signatures, a test CA and an HTTPS server on
// 127.0.0.1, all made in a temp directory per test suite.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "shell/updater/https_server_test_support.h"
#include "testing/temp_home.h"

namespace morvane::updater::test {

// Removes what the base64 tool appends after its output line.
inline std::string trim_newline(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

class UpdateFixture {
 public:
  UpdateFixture() {
    const std::string script = std::string(MORVANE_UPDATER_TESTDATA) + "/make_fixtures.sh";
    // The script gets the temp directory as its single argument, quoted, and must fill it with
    // every file the tests read. A nonzero exit throws.
    const std::string cmd = script + " '" + dir_.path().string() + "'";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("fixture script failed");
  }
  // Starts the HTTPS server over the fixture directory.
  void start_server() {
    // server.pem and server.key are made by the fixture script. server() and url() dereference
    // server_, so they need this call first.
    server_ = std::make_unique<HttpsServer>(dir_.path(), dir_ / "server.pem", dir_ / "server.key");
  }
  HttpsServer& server() { return *server_; }

  std::string url(const std::string& name) const {
    return "https://127.0.0.1:" + std::to_string(server_->port()) + "/" + name;
  }
  std::string file(const std::string& name) const { return testing::read_text(dir_ / name); }
  std::string base64_of(const std::string& name) const {
    // -w0 keeps the Base64 on one line, which makes the result usable as a single JSON string
    // value.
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
    // The signature field holds the Base64 of the whole signature file, the form parse_signature
    // reads.
    const std::string body = R"({"version":")" + version +
                             R"(","notes":"Fixes.","pub_date":"2026-12-01T00:00:00Z",)" +
                             R"("platforms":{"linux-x86_64":{"url":")" + package_url +
                             R"(","signature":")" + base64_of(signature_name) + R"("}}})";
    // The stored file is the entire HTTP response that the test server sends back, and its
    // Content-Length is the byte size of the body.
    testing::write_file(dir_ / name, "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n"
                                     "Content-Length: " + std::to_string(body.size()) +
                                         "\r\n\r\n" + body);
  }

  const testing::TempDir& dir() const { return dir_; }
  // ca.pem comes from the fixture script; a client that trusts it accepts the test server's
  // certificate.
  std::string ca_file() const { return (dir_ / "ca.pem").string(); }

 private:
  testing::TempDir dir_;
  std::unique_ptr<HttpsServer> server_;
};

}  // namespace morvane::updater::test
