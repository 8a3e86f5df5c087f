// morvane-test-server: the browser tests' stand-in for the window shell.
//
// Serves the embedded front end on 127.0.0.1 (a random port, printed as
// "listening http://127.0.0.1:PORT") with the same bytes, content types and
// security policy as the window, and answers the page's calls through the
// same router, checks and command handler:
//   GET  <any path>  an asset, by the same rules as the window's scheme
//   POST /ipc        one bridge message; the header X-Morvane-Page-Uri holds
//                    the address of the sending page's top frame, as the
//                    window reads it, and X-Morvane-Seq its place (0, 1, …)
//                    in the page's order; answers the bridge's {"ok": …} /
//                    {"err": …} text. Like the window, the server cannot tell
//                    which frame sent a message and does not try: what keeps
//                    other frames off the bridge is said in src/shell/router.h
//   GET  /__calls    what the page asked of the window and the system so far
//                    (a JSON array: "minimize", "open_url https://…", …)
//   POST /__dialog   the paths the next dialogs answer: a JSON array, or null
//                    for a cancelled dialog
// Each connection is read on a thread of its own (the browser opens sockets
// it may never use), and one lock serves the requests one at a time, as the
// window's thread does. Messages are routed in the page's order (the
// sockets may deliver them in another), and the program's commands run on
// the window's own CommandWorkers; their answers, like an operation that
// answers later (the updater's), come back through dispatch(), which takes
// the same lock.
// The updater's feed, key and trusted certificates come from the variables
// MORVANE_TEST_UPDATER_ENDPOINT, MORVANE_TEST_UPDATER_PUBKEY and
// MORVANE_TEST_UPDATER_CA when they are set.
// A test tool: it listens on the loopback interface only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/app_context.h"
#include "app/asset_serving.h"
#include "lib/dispatch_command.h"
#include "shell/application.h"
#include "shell/command_workers.h"
#include "shell/module.h"
#include "shell/router.h"
#include "testing/fake_host.h"

namespace {

using morvane::Result;

// The window thread's stand-in: whoever holds it serves the page.
std::mutex serving;

std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::move(fallback);
}

struct Request {
  std::string method;
  std::string path;
  std::string page_uri;
  std::optional<long long> seq;
  std::string body;
};

// The page's order: the message numbered N is routed only after N - 1, as
// the window's thread receives them in the order the page sent them. One
// that never arrives holds the next back for a second at most.
class PageOrder {
 public:
  void wait_turn(long long seq) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(1), [&] { return next_ >= seq; });
  }
  void done(long long seq) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      next_ = std::max(next_, seq + 1);
    }
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  long long next_ = 0;
};

std::string header_value(const std::string& head, std::string_view name) {
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (head.size() - at < name.size() + 1) break;
    if (strncasecmp(head.c_str() + at, name.data(), name.size()) == 0 &&
        head[at + name.size()] == ':') {
      std::size_t start = at + name.size() + 1;
      while (start < head.size() && head[start] == ' ') ++start;
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return "";
}

std::optional<Request> read_request(int fd) {
  std::string data;
  char buffer[65536];
  std::size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string head = data.substr(0, head_end);
  Request request;
  const std::size_t space = head.find(' ');
  const std::size_t space2 = head.find(' ', space + 1);
  if (space == std::string::npos || space2 == std::string::npos) return std::nullopt;
  request.method = head.substr(0, space);
  request.path = head.substr(space + 1, space2 - space - 1);
  request.page_uri = header_value(head, "X-Morvane-Page-Uri");
  if (const std::string seq = header_value(head, "X-Morvane-Seq"); !seq.empty()) {
    request.seq = std::stoll(seq);
  }
  const std::string length_text = header_value(head, "Content-Length");
  const std::size_t length = length_text.empty() ? 0 : std::stoul(length_text);
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  return request;
}

void write_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void respond(int fd, int status, std::string_view type, const std::string& body,
             const std::optional<std::string>& policy = std::nullopt) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                     "\r\nContent-Type: " + std::string(type) +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  if (policy) head += "Content-Security-Policy: " + *policy + "\r\n";
  write_all(fd, head + "\r\n" + body);
}

}  // namespace

namespace morvane::shell {
void dispatch(std::function<void()> task) {
  const std::lock_guard<std::mutex> on_the_window_thread(serving);
  task();
}
}  // namespace morvane::shell

int main() {
  auto context = morvane::app::build_context(morvane::app::embedded_assets());
  if (!context) {
    std::cerr << context.error() << "\n";
    return 1;
  }
  auto& updater = context->plugin_settings["updater"];
  updater["endpoints"][0] =
      env_or("MORVANE_TEST_UPDATER_ENDPOINT", updater["endpoints"][0].get<std::string>());
  updater["pubkey"] = env_or("MORVANE_TEST_UPDATER_PUBKEY", updater["pubkey"].get<std::string>());

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0) {
    std::perror("morvane-test-server");
    return 1;
  }
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  morvane::shell::FakeHost host;
  morvane::shell::CommandWorkers workers(&morvane::dispatch_command);
  PageOrder page_order;
  const morvane::shell::Router router(
      *context, host, origin,
      [&workers](std::string_view name, morvane::Payload payload, morvane::shell::Reply reply) {
        return workers.submit(name, std::move(payload), std::move(reply));
      },
      {morvane::shell::app_module(), morvane::shell::window_module(),
       morvane::shell::opener_plugin(), morvane::shell::dialog_plugin(),
       morvane::shell::process_plugin(),
       morvane::shell::updater_plugin(env_or("MORVANE_TEST_UPDATER_CA", ""))});
  std::cout << "listening " << origin << std::endl;

  auto serve = [&](int fd) {
    auto request = read_request(fd);
    if (!request) return;
    if (request->method == "POST" && request->path == "/ipc") {
      // The answer may come after route() returns; wait for it unlocked.
      auto answer = std::make_shared<std::promise<std::string>>();
      auto answered = answer->get_future();
      if (request->seq) page_order.wait_turn(*request->seq);
      {
        const std::lock_guard<std::mutex> one_at_a_time(serving);
        const morvane::shell::CallSource source{"main", request->page_uri};
        router.route(request->body, source, [answer](Result<std::string> result) {
          answer->set_value(morvane::shell::reply_envelope(result));
        });
      }
      if (request->seq) page_order.done(*request->seq);
      if (answered.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        respond(fd, 200, "application/json", R"({"err":"no answer"})");
      } else {
        respond(fd, 200, "application/json", answered.get());
      }
      return;
    }
    const std::lock_guard<std::mutex> one_at_a_time(serving);
    if (request->path == "/__calls") {
      respond(fd, 200, "application/json", nlohmann::json(host.calls).dump());
    } else if (request->method == "POST" && request->path == "/__dialog") {
      const auto paths = nlohmann::json::parse(request->body, nullptr, false);
      host.chosen.reset();
      if (paths.is_array()) host.chosen = paths.get<std::vector<std::string>>();
      respond(fd, 200, "application/json", "null");
    } else {
      const auto asset =
          morvane::app::serve_asset(context->assets, request->path, context->security_policy);
      respond(fd, asset.status, asset.status == 200 ? asset.content_type : "text/plain",
              asset.status == 200 ? asset.body : "not found", asset.content_security_policy);
    }
  };
  for (;;) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread([fd, &serve] {
      serve(fd);
      close(fd);
    }).detach();
  }
}
