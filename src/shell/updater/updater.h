// The shell's self-updater: finds a newer release in the feed, downloads its
// package over HTTPS, verifies the package's minisign signature against the
// configured key and only then replaces the running executable.
//
// The feed is a JSON release description:
//   {"version": "0.2.0", "notes": "…", "pub_date": "2026-12-01T00:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<Base64 of the .minisig
//    file>"},
//                  "windows-x86_64": {…}}}
//
// Everything here blocks; the shell runs it on a worker thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.h"

namespace morvane::updater {

// How much one download may take. The defaults are build settings; tests
// set them lower.
struct DownloadLimits {
  std::uint64_t max_feed_bytes = 0;
  std::uint64_t max_package_bytes = 0;
  // A package download that receives fewer than `floor_bytes_per_second`
  // on average over `floor_window` has stalled and is stopped.
  std::uint64_t floor_bytes_per_second = 0;
  std::chrono::milliseconds floor_window{0};
  // The most a package download may take from start to end.
  std::chrono::milliseconds package_time_limit{0};
};

// The build's limits: a 1 MiB feed, MORVANE_UPDATER_MAX_PACKAGE_MIB for the
// package, 1 KiB/s over 30 s, MORVANE_UPDATER_DOWNLOAD_LIMIT_SECS in all.
DownloadLimits default_limits();

struct UpdaterConfig {
  std::string endpoint;         // the feed's HTTPS address
  std::string pubkey;           // Base64 of a minisign public key file
  std::string current_version;  // the running program's version
  std::string platform;         // the feed's platform key, e.g. "linux-x86_64"
  std::string ca_file;  // certificates to trust instead of the system's; "" for the system's
  std::filesystem::path executable;  // the file an install replaces
  DownloadLimits limits = default_limits();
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

// The trusted comment a release's signature carries: "morvane {version}
// {platform}". The release steps sign with it; anything else is refused.
std::string release_comment(std::string_view version, std::string_view platform);

// Whether the update's signature was made with the configured key for this
// very release: its trusted comment must name the update's version and this
// platform, so a valid signature of another release or platform is refused
// ("the signature is for morvane 0.0.1 linux-x86_64, not 9.9.9 linux-x86_64").
// Needs no byte of the package.
[[nodiscard]] Result<void> check_release_signature(const UpdaterConfig& config,
                                                   const Update& update);

// Fetches the feed (at most `limits.max_feed_bytes`) within `timeout`.
// Nothing when its version is not newer than the running one; the failure's
// text otherwise ("timed out", the feed unreachable or too large, not a
// valid release description, or a signature not for the release offered).
[[nodiscard]] Result<std::optional<Update>> check_for_update(const UpdaterConfig& config,
                                                             std::chrono::milliseconds timeout);

// One progress event: {"event": "Started", "data": {"contentLength": n}},
// {"event": "Progress", "data": {"chunkLength": n}} per received chunk, then
// {"event": "Finished"}, in that order, called on the downloading thread.
using ProgressFn = std::function<void(const nlohmann::json& event)>;

// Streams the update's package within the limits to a new file beside the
// executable (".{name}.update-XXXXXX", so the install is one rename on the
// same file system), hashing it on the way, and verifies its signature over
// the file. Answers the file's path; it holds the release's exact bytes. On
// any failure the file is removed; the executable is never touched. The
// file stays this process's until it is installed or discarded: another
// instance's sweep leaves it alone, and remove_unfinished_downloads removes
// it.
[[nodiscard]] Result<std::filesystem::path> download_package(const UpdaterConfig& config,
                                                             const Update& update,
                                                             const ProgressFn& progress);

// Downloads the update's package, verifies it and installs it over
// `config.executable`. Any failure leaves the old executable whole and no
// downloaded file behind.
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

// Makes the downloaded file executable and renames it over `target`. On
// failure the downloaded file is removed and `target` is untouched.
[[nodiscard]] Result<void> install_download(const std::filesystem::path& downloaded,
                                            const std::filesystem::path& target);

// Removes a downloaded package that will not be installed (a newer download
// of the same release replaces it).
void discard_download(const std::filesystem::path& downloaded);

// Removes every package file this process has made and not installed: the
// downloads still running and the verified packages waiting for an install.
// The program calls it as it ends, which it does without destructors, so a
// window closed during a download leaves nothing. Safe from any thread.
void remove_unfinished_downloads();

// Removes the package files beside `executable` (".{name}.update-XXXXXX")
// that earlier runs left behind, killed or crashed mid-download. A file
// that another running instance is still downloading into or keeps for its
// install is left alone. Never fails.
void sweep_abandoned_downloads(const std::filesystem::path& executable);

}  // namespace morvane::updater
