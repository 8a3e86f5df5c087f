// Running the agent's command-line program `claude` and reading its version.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace morvane {

// The longest time a caller waits for `claude` to finish, in seconds.
constexpr int CLI_TIMEOUT_SECS = 15;

// The most standard output of `claude` that is kept: far more than any real
// listing, far less than a runaway program could print in the wait.
constexpr std::size_t MAX_CLI_OUTPUT_BYTES = std::size_t{16} << 20;

// Runs `claude` with `args` and waits for it to end. The standard output as
// text (invalid UTF-8 replaced by U+FFFD), whatever the exit status; the
// standard error is discarded. Nothing when `claude` cannot be started, its
// output cannot be read, it prints more than MAX_CLI_OUTPUT_BYTES or has not
// finished printing by `deadline`, or the wait fails. Past a limit its
// output is no longer read, but `claude` is not stopped: this call returns
// once it has ended. Callers go through `run_claude_with_timeout`.
std::optional<std::string> run_claude(std::span<const std::string> args,
                                      std::chrono::steady_clock::time_point deadline);

// `run_claude` on a detached worker thread of its own, waited for at most
// CLI_TIMEOUT_SECS. Nothing when no result came in time. At the time-out
// nothing is stopped: the worker stops reading the output, keeps waiting for
// its child, reaps it when it ends, and drops the late result. Each call has its own worker and
// result channel, so a late result never reaches a later call.
std::optional<std::string> run_claude_with_timeout(std::span<const std::string> args);

// The same with the longest wait given, for tests that cannot take 15 s.
std::optional<std::string> run_claude_with_timeout(std::span<const std::string> args,
                                                   std::chrono::milliseconds wait);

// What `claude --version` printed, trimmed of white space at both ends and
// otherwise whole; "not found" when it printed nothing visible or did not
// answer in time. Never fails.
std::string claude_version();

}  // namespace morvane
