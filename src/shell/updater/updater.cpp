#include "shell/updater/updater.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "base/json_parse.h"
#include "base/semver.h"
#include "shell/updater/minisign.h"

namespace morvane::updater {
namespace {

using nlohmann::json;

bool is_https(std::string_view url) { return url.starts_with("https://"); }

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string size_text(std::uint64_t bytes) {
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes != 0 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string duration_text(std::chrono::milliseconds d) {
  const auto ms = d.count();
  if (ms != 0 && ms % 60000 == 0) return std::to_string(ms / 60000) + " min";
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

// Where a download's bytes go; a failure stops the transfer with its text.
using Sink = std::function<Result<void>(std::string_view chunk)>;

struct FetchOptions {
  std::string_view what;  // "the release feed", "the package"
  std::uint64_t max_bytes = 0;
  std::chrono::milliseconds time_limit{0};
  std::uint64_t floor_bytes_per_second = 0;  // 0: no progress floor
  std::chrono::milliseconds floor_window{0};
  const ProgressFn* progress = nullptr;
};

struct Transfer {
  const FetchOptions* options = nullptr;
  const Sink* sink = nullptr;
  CURL* curl = nullptr;
  bool started = false;
  std::uint64_t received = 0;
  bool too_large = false;
  std::optional<std::string> sink_error;
  // The progress floor: what arrived since the current window began.
  std::chrono::steady_clock::time_point window_start = std::chrono::steady_clock::now();
  std::uint64_t window_received = 0;
  bool stalled = false;
};

void announce_start(Transfer& t) {
  if (t.started || t.options->progress == nullptr) return;
  t.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  json data = {{"contentLength", length >= 0 ? json(length) : json(nullptr)}};
  (*t.options->progress)(json{{"event", "Started"}, {"data", std::move(data)}});
}

// Answering less than `n` makes libcurl stop the transfer.
size_t on_data(char* ptr, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  announce_start(t);
  if (n > t.options->max_bytes - t.received) {
    t.too_large = true;
    return 0;
  }
  if (auto ok = (*t.sink)(std::string_view(ptr, n)); !ok) {
    t.sink_error = std::move(ok.error());
    return 0;
  }
  t.received += n;
  t.window_received += n;
  if (t.options->progress != nullptr) {
    (*t.options->progress)(json{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
  }
  return n;
}

// libcurl calls this often while bytes flow and about once a second while
// none do, which is all the floor needs: every window must bring its share.
int on_tick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  const FetchOptions& o = *t.options;
  if (o.floor_bytes_per_second == 0) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - t.window_start < o.floor_window) return 0;
  const auto share =
      o.floor_bytes_per_second * static_cast<std::uint64_t>(o.floor_window.count()) / 1000;
  if (t.window_received < share) {
    t.stalled = true;
    return 1;
  }
  t.window_start = now;
  t.window_received = 0;
  return 0;
}

// GETs an HTTPS address into `sink` within the options' bounds. Redirects
// are followed, to HTTPS only.
Result<void> fetch(const std::string& url, const std::string& ca_file, const FetchOptions& options,
                   const Sink& sink) {
  if (!is_https(url)) return fail("the address is not HTTPS: " + url);
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return fail("the HTTP client could not start");
  Transfer t;
  t.options = &options;
  t.sink = &sink;
  t.curl = curl.get();
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_tick);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Morvane-updater");
  // A length announced past the cap is refused before the body comes.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.time_limit.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  if (!ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
  const CURLcode rc = curl_easy_perform(c);
  if (t.sink_error) return fail(std::move(*t.sink_error));
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    return fail(std::string(options.what) + " is larger than " + size_text(options.max_bytes));
  }
  if (t.stalled) {
    return fail("the download stalled: under " + size_text(options.floor_bytes_per_second) +
                "/s for " + duration_text(options.floor_window));
  }
  if (rc == CURLE_OPERATION_TIMEDOUT) return fail("timed out");
  if (rc == CURLE_PARTIAL_FILE) return fail("the download was cut short");
  if (rc != CURLE_OK) {
    return fail(std::string(error[0] != '\0' ? error : curl_easy_strerror(rc)));
  }
  announce_start(t);
  return {};
}

// The package files this process has made and not yet installed or
// removed, each with a descriptor of its own that holds a lock on it. The
// program ends without destructors, so this is what is removed then; and a
// starting instance sweeps beside the executable only the files nobody
// holds a lock on, so another running instance's download is never taken.
class Downloads {
 public:
  static Downloads& all() {
    static Downloads downloads;
    return downloads;
  }

  void add(const std::filesystem::path& path, int fd) {
    std::lock_guard<std::mutex> guard(mutex_);
    files_[path.native()] = fd;
  }

  // Forgets `path`, dropping its lock; removes the file too when `remove`.
  void drop(const std::filesystem::path& path, bool remove) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto it = files_.find(path.native());
    if (it == files_.end()) return;
    if (remove) ::unlink(it->first.c_str());
    ::close(it->second);
    files_.erase(it);
  }

  void remove_all() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [path, fd] : files_) {
      ::unlink(path.c_str());
      ::close(fd);
    }
    files_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> files_;
};

// The file a package streams into, named `prefix` and six characters of its
// own, removed on every path that does not release it.
class DownloadFile {
 public:
  explicit DownloadFile(std::filesystem::path prefix) : prefix_(std::move(prefix)) {}
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile() {
    if (fd_ >= 0) ::close(fd_);
    if (opened_ && !released_) Downloads::all().drop(path_, /*remove=*/true);
  }

  // A name of its own for every download: two at once never write into one
  // file, whose bytes would then be neither of the packages verified.
  Result<void> open() {
    // A sweep of another instance that starts just now may remove the file
    // between its creation and its lock: then it is made again.
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string name = prefix_.string() + "-XXXXXX";
      const int fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd < 0) return os_fail("write", prefix_);  // no file was made
      struct stat st {};
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        continue;
      }
      const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (held < 0) {
        const int error = errno;
        ::unlink(name.c_str());
        ::close(fd);
        errno = error;
        return os_fail("write", name);
      }
      fd_ = fd;
      path_ = std::move(name);
      opened_ = true;
      Downloads::all().add(path_, held);
      return {};
    }
    return fail("write " + prefix_.string() + ": the file was removed as it was made");
  }

  Result<void> write(std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return os_fail("write", path_);
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

  // Flushes the file to disk and closes it: the rename that installs it must
  // never expose a file whose bytes are not all there.
  Result<void> finish() {
    if (::fsync(fd_) != 0) return os_fail("write", path_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return os_fail("write", path_);
    return {};
  }

  std::filesystem::path release() {
    released_ = true;
    return path_;
  }

 private:
  static std::unexpected<std::string> os_fail(const char* what, const std::filesystem::path& p) {
    return fail(std::string(what) + " " + p.string() + ": " + std::strerror(errno));
  }

  std::filesystem::path prefix_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool opened_ = false;
  bool released_ = false;
};

// ".{name}.update": what every package file of `executable` begins with.
std::filesystem::path package_prefix(const std::filesystem::path& executable) {
  return executable.parent_path() / ("." + executable.filename().string() + ".update");
}

std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct CheckedSignature {
  PublicKey key;
  Signature signature;
};

// The update's signature, when it was made with the configured key for this
// release on this platform.
Result<CheckedSignature> release_signature(const UpdaterConfig& config, const Update& update) {
  auto key = parse_public_key(config.pubkey);
  if (!key) return fail(std::move(key.error()));
  auto signature = parse_signature(*key, update.signature);
  if (!signature) return fail(std::move(signature.error()));
  const std::string wanted = release_comment(update.version, config.platform);
  if (signature->trusted_comment != wanted) {
    return fail("the signature is for " + signature->trusted_comment + ", not " +
                wanted.substr(std::string_view("morvane ").size()));
  }
  return CheckedSignature{*key, std::move(*signature)};
}

}  // namespace

DownloadLimits default_limits() {
  return DownloadLimits{
      .max_feed_bytes = kMiB,
      .max_package_bytes = std::uint64_t{MORVANE_UPDATER_MAX_PACKAGE_MIB} * kMiB,
      .floor_bytes_per_second = 1024,
      .floor_window = std::chrono::seconds(30),
      .package_time_limit = std::chrono::seconds(MORVANE_UPDATER_DOWNLOAD_LIMIT_SECS),
  };
}

std::string this_platform() {
#if defined(_WIN32)
  return "windows-x86_64";
#else
  return "linux-x86_64";
#endif
}

Result<Update> parse_release(std::string_view feed_text, std::string_view platform) {
  const std::optional<json> parsed = parse_json(feed_text);
  if (!parsed || !parsed->is_object()) return fail("the release feed is not valid JSON");
  const json& feed = *parsed;
  Update u;
  u.version = text_member(feed, "version");
  if (!parse_semver(u.version)) return fail("the release feed has no valid version");
  u.notes = text_member(feed, "notes");
  u.date = text_member(feed, "pub_date");
  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object()) {
    return fail("the release feed lists no platforms");
  }
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return fail("the release feed has no package for " + std::string(platform));
  }
  u.url = text_member(*entry, "url");
  u.signature = text_member(*entry, "signature");
  if (u.url.empty()) return fail("the release feed has no package address");
  if (u.signature.empty()) return fail("the release feed has no signature for the package");
  return u;
}

std::string release_comment(std::string_view version, std::string_view platform) {
  return "morvane " + std::string(version) + " " + std::string(platform);
}

Result<void> check_release_signature(const UpdaterConfig& config, const Update& update) {
  auto checked = release_signature(config, update);
  if (!checked) return fail(std::move(checked.error()));
  return {};
}

Result<std::optional<Update>> check_for_update(const UpdaterConfig& config,
                                               std::chrono::milliseconds timeout) {
  std::string feed;
  const FetchOptions options{
      .what = "the release feed", .max_bytes = config.limits.max_feed_bytes, .time_limit = timeout};
  auto fetched = fetch(config.endpoint, config.ca_file, options, [&](std::string_view chunk) {
    feed.append(chunk);
    return Result<void>();
  });
  if (!fetched) return fail(std::move(fetched.error()));
  auto update = parse_release(feed, config.platform);
  if (!update) return fail(std::move(update.error()));
  const auto current = parse_semver(config.current_version);
  const auto offered = parse_semver(update->version);
  if (current && compare_semver(*offered, *current) <= 0) return std::optional<Update>();
  // A release whose signature is another release's is not offered at all.
  if (auto ok = check_release_signature(config, *update); !ok) return fail(std::move(ok.error()));
  return std::optional<Update>(std::move(*update));
}

Result<std::filesystem::path> download_package(const UpdaterConfig& config, const Update& update,
                                               const ProgressFn& progress) {
  // Refuse before any byte is fetched when the package cannot be this
  // release's.
  auto checked = release_signature(config, update);
  if (!checked) return fail(std::move(checked.error()));
  if (!is_https(update.url)) return fail("the address is not HTTPS: " + update.url);

  DownloadFile file(package_prefix(config.executable));
  if (auto ok = file.open(); !ok) return fail(std::move(ok.error()));
  FileHash hash;
  const DownloadLimits& limits = config.limits;
  const FetchOptions options{.what = "the package",
                             .max_bytes = limits.max_package_bytes,
                             .time_limit = limits.package_time_limit,
                             .floor_bytes_per_second = limits.floor_bytes_per_second,
                             .floor_window = limits.floor_window,
                             .progress = &progress};
  const auto started = std::chrono::steady_clock::now();
  auto fetched = fetch(update.url, config.ca_file, options, [&](std::string_view chunk) {
    hash.update(chunk);
    return file.write(chunk);
  });
  // libcurl says "timed out" for a connection that never came as well.
  if (!fetched && fetched.error() == "timed out" &&
      std::chrono::steady_clock::now() - started >= limits.package_time_limit) {
    return fail("the download took longer than " + duration_text(limits.package_time_limit));
  }
  if (!fetched) return fail(std::move(fetched.error()));
  if (auto ok = file.finish(); !ok) return fail(std::move(ok.error()));
  progress(json{{"event", "Finished"}});
  if (auto ok = verify_file_hash(checked->key, checked->signature, hash.finish()); !ok) {
    return fail(std::move(ok.error()));
  }
  return file.release();
}

Result<void> download_and_install(const UpdaterConfig& config, const Update& update,
                                  const ProgressFn& progress) {
  auto downloaded = download_package(config, update, progress);
  if (!downloaded) return fail(std::move(downloaded.error()));
  return install_download(*downloaded, config.executable);
}

std::filesystem::path current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : executable_from_link(path.string());
}

std::filesystem::path executable_from_link(std::string link) {
  constexpr std::string_view kReplaced = " (deleted)";
  if (link.ends_with(kReplaced)) link.resize(link.size() - kReplaced.size());
  return link;
}

Result<void> install_download(const std::filesystem::path& downloaded,
                              const std::filesystem::path& target) {
  const auto os_fail = [&](const char* what) {
    const std::string why = std::strerror(errno);
    ::unlink(downloaded.c_str());
    Downloads::all().drop(downloaded, /*remove=*/false);
    return fail(std::string(what) + " " + downloaded.string() + ": " + why);
  };
  if (::chmod(downloaded.c_str(), 0755) != 0) return os_fail("write");
  if (::rename(downloaded.c_str(), target.c_str()) != 0) return os_fail("rename");
  Downloads::all().drop(downloaded, /*remove=*/false);
  return {};
}

void discard_download(const std::filesystem::path& downloaded) {
  Downloads::all().drop(downloaded, /*remove=*/true);
}

void remove_unfinished_downloads() { Downloads::all().remove_all(); }

void sweep_abandoned_downloads(const std::filesystem::path& executable) {
  const std::filesystem::path dir = executable.parent_path();
  const std::string prefix = package_prefix(executable).filename().string() + "-";
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  const int dir_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    // Only a regular file, never through a link; one whose lock another
    // instance holds is still being downloaded into.
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace morvane::updater
