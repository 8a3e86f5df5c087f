#include "shell/updater/updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "shell/updater/minisign.h"
#include "base/json_parse.h"
#include "base/semver.h"

namespace morvane::updater {
namespace {

using nlohmann::json;

bool is_https(std::string_view url) { return url.starts_with("https://"); }

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Transfer {
  std::string body;
  const ProgressFn* progress = nullptr;
  CURL* curl = nullptr;
  bool started = false;
};

void announce_start(Transfer& t) {
  if (t.started || t.progress == nullptr) return;
  t.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  json data = {{"contentLength", length >= 0 ? json(length) : json(nullptr)}};
  (*t.progress)(json{{"event", "Started"}, {"data", std::move(data)}});
}

size_t on_data(char* ptr, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  announce_start(t);
  t.body.append(ptr, n);
  if (t.progress != nullptr) {
    (*t.progress)(json{{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
  }
  return n;
}

// GETs an HTTPS address whole. Redirects are followed, to HTTPS only.
Result<std::string> fetch(const std::string& url, const std::string& ca_file,
                          std::optional<std::chrono::milliseconds> timeout,
                          const ProgressFn* progress) {
  if (!is_https(url)) return fail("the address is not HTTPS: " + url);
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return fail("the HTTP client could not start");
  Transfer t;
  t.progress = progress;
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
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Morvane-updater");
  if (!ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
  if (timeout) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout->count()));
  } else {
    // A download may take long, but not stall: under 1 byte/s for a minute ends it.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  }
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OPERATION_TIMEDOUT) return fail("timed out");
  if (rc == CURLE_PARTIAL_FILE) return fail("the download was cut short");
  if (rc != CURLE_OK) {
    return fail(std::string(error[0] != '\0' ? error : curl_easy_strerror(rc)));
  }
  announce_start(t);
  return std::move(t.body);
}

std::string text_member(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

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

Result<std::optional<Update>> check_for_update(const UpdaterConfig& config,
                                               std::chrono::milliseconds timeout) {
  auto feed = fetch(config.endpoint, config.ca_file, timeout, nullptr);
  if (!feed) return fail(std::move(feed.error()));
  auto update = parse_release(*feed, config.platform);
  if (!update) return fail(std::move(update.error()));
  const auto current = parse_semver(config.current_version);
  const auto offered = parse_semver(update->version);
  if (current && compare_semver(*offered, *current) <= 0) return std::optional<Update>();
  return std::optional<Update>(std::move(*update));
}

Result<std::string> download_package(const UpdaterConfig& config, const Update& update,
                                     const ProgressFn& progress) {
  // Refuse before any byte is fetched when the package cannot be trusted.
  auto key = parse_public_key(config.pubkey);
  if (!key) return fail(std::move(key.error()));
  if (!is_https(update.url)) return fail("the address is not HTTPS: " + update.url);
  auto package = fetch(update.url, config.ca_file, std::nullopt, &progress);
  if (!package) return fail(std::move(package.error()));
  progress(json{{"event", "Finished"}});
  if (auto ok = verify_signature(*key, *package, update.signature); !ok) {
    return fail(std::move(ok.error()));
  }
  return package;
}

Result<void> download_and_install(const UpdaterConfig& config, const Update& update,
                                  const ProgressFn& progress) {
  auto package = download_package(config, update, progress);
  if (!package) return fail(std::move(package.error()));
  return install_executable(*package, config.executable);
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

Result<void> install_executable(std::string_view package, const std::filesystem::path& target) {
  const std::filesystem::path temp =
      target.parent_path() / ("." + target.filename().string() + ".update");
  const auto os_fail = [&](const std::string& what) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail(what + " " + temp.string() + ": " + why);
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return fail("write " + temp.string() + ": " + std::strerror(errno));
  for (std::size_t done = 0; done < package.size();) {
    const ssize_t n = ::write(fd, package.data() + done, package.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return os_fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) {
    ::close(fd);
    return os_fail("write");
  }
  if (::close(fd) != 0) return os_fail("write");
  if (::rename(temp.c_str(), target.c_str()) != 0) return os_fail("rename");
  return {};
}

}  // namespace morvane::updater
