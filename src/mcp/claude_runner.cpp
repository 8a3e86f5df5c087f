#include "mcp/claude_runner.h"

#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace morvane {

std::optional<std::string> run_claude(std::span<const std::string> args,
                                      std::chrono::steady_clock::time_point deadline) {
  auto output = platform::capture_tool_output(
      "claude", args, {.max_output = MAX_CLI_OUTPUT_BYTES, .deadline = deadline});
  if (!output) return std::nullopt;
  return text::decode_lossy(*output);
}

std::optional<std::string> run_claude_with_timeout(std::span<const std::string> args) {
  return run_claude_with_timeout(args, std::chrono::seconds(CLI_TIMEOUT_SECS));
}

std::optional<std::string> run_claude_with_timeout(std::span<const std::string> args,
                                                   std::chrono::milliseconds wait) {
  // A promise is a one-shot channel: setting it never blocks, and a value
  // set after the caller has given up only lands in the shared state that
  // the worker itself still holds.
  // The worker reads no longer than the caller waits: a program that never
  // stops printing costs the wait, not all memory.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::promise<std::optional<std::string>> sender;
  std::future<std::optional<std::string>> receiver = sender.get_future();
  try {
    std::thread worker([owned = std::vector<std::string>(args.begin(), args.end()), deadline,
                        sender = std::move(sender)]() mutable {
      // An exception would end the process from a detached thread; the
      // promise dropped unset reads as no answer instead.
      try {
        sender.set_value(run_claude(owned, deadline));
      } catch (...) {
      }
    });
    worker.detach();
  } catch (const std::system_error&) {
    // No thread could be made: the same as no answer.
    return std::nullopt;
  }
  if (receiver.wait_for(wait) != std::future_status::ready) return std::nullopt;
  try {
    return receiver.get();
  } catch (const std::future_error&) {
    // The worker ended without sending.
    return std::nullopt;
  }
}

std::string claude_version() {
  const std::string args[] = {"--version"};
  const auto out = run_claude_with_timeout(args);
  if (out) {
    const std::string_view version = text::trim(*out);
    if (!version.empty()) return std::string(version);
  }
  return "not found";
}

}  // namespace morvane
