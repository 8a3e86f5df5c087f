// The shell's self-updater: finds a newer release in the feed, downloads its
// package over HTTPS, verifies the package's minisign signature against the
// configured key and only then replaces the running executable.
//
// The feed is a JSON release description:
//   {"version": "0.2.0", "notes": "…", "pub_date": "2026-12-01T00:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<Base64 of the .minisig file>"},
//                  "windows-x86_64": {…}}}
//
// Everything here blocks; the shell runs it on a worker thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace morvane::updater {

struct UpdaterConfig {
  std::string endpoint;         // the feed's HTTPS address
  std::string pubkey;           // Base64 of a minisign public key file
  std::string current_version;  // the running program's version
  std::string platform;         // the feed's platform key, e.g. "linux-x86_64"
  std::string ca_file;          // certificates to trust instead of the system's; "" for the system's
  std::filesystem::path executable;  // the file an install replaces
};

struct Update {
  std::string version;
  std::string notes;
  std::string date;
  std::string url;
  std::string signature;
};

// The feed's platform key for this build.
std::string this_platform();

// Reads a release description; the error says what is wrong with it.
[[nodiscard]] Result<Update> parse_release(std::string_view feed_text, std::string_view platform);

// Fetches the feed within `timeout`. Nothing when its version is not newer
// than the running one; the failure's text otherwise ("timed out", the feed
// unreachable, or not a valid release description).
[[nodiscard]] Result<std::optional<Update>> check_for_update(const UpdaterConfig& config,
                                                             std::chrono::milliseconds timeout);

// One progress event: {"event": "Started", "data": {"contentLength": n}},
// {"event": "Progress", "data": {"chunkLength": n}} per received chunk, then
// {"event": "Finished"}, in that order, called on the downloading thread.
using ProgressFn = std::function<void(const nlohmann::json& event)>;

// Downloads the update's package and verifies its signature: the package's
// bytes, only when they are the release's.
[[nodiscard]] Result<std::string> download_package(const UpdaterConfig& config,
                                                   const Update& update,
                                                   const ProgressFn& progress);

// Downloads the update's package, verifies it and installs it over
// `config.executable`. Any failure leaves the old executable whole.
[[nodiscard]] Result<void> download_and_install(const UpdaterConfig& config, const Update& update,
                                                const ProgressFn& progress);

// The path of the running executable. After an install has renamed a new
// file over it, this still names that path (where the new program now is),
// so a restart starts the new version.
std::filesystem::path current_executable();

// The program's path from the text of the system's link to a running
// executable: a program whose file was replaced is shown with " (deleted)"
// after its path, which is dropped.
std::filesystem::path executable_from_link(std::string link);

// Writes `package` beside `target`, makes it executable, flushes it and
// renames it over `target`.
[[nodiscard]] Result<void> install_executable(std::string_view package,
                                              const std::filesystem::path& target);

}  // namespace morvane::updater
