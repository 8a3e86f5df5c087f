/*
 * The Windows side of the host helpers. Temp directories are named from the process id, a counter
 * and the tick count. The environment is read and written through the wide Win32 calls, with the C
 * runtime's copy updated as well. Modification times are set through SetFileTime, and copies of
 * the recorder program make up the fake terminal and an npm-style codex install. widen and narrow
 * convert between UTF-8 std::string and the UTF-16 the API takes.
 */
#include <windows.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "testing/host.h"
#include "testing/npm_codex_shim.h"

namespace morvane::testing {
namespace {

std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  // The first call only measures the UTF-16 length; the second call fills the buffer.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string narrow(const std::wstring& s) {
  if (s.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

}  // namespace

bool windows_host() { return true; }

std::filesystem::path make_temp_dir() {
  // The counter is static, so names differ between calls in one process even when the tick count
  // has not moved.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir =
        base / ("morvane-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(counter++) + "-" + std::to_string(::GetTickCount64()));
    // CreateDirectoryW fails if the name already exists, so a clash just tries the next name;
    // after 100 tries it gives up.
    if (::CreateDirectoryW(dir.c_str(), nullptr)) return dir;
  }
  throw std::runtime_error("cannot make a temp directory");
}

// Through the wide environment, the one the program reads; the C runtime's
// copy is kept in step for code that uses getenv.
std::optional<std::string> get_env(const char* name) {
  const std::wstring wide = widen(name);
  const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  // A length of zero means either unset or set to empty, and GetLastError tells the two apart.
  if (n == 0)
    return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                      : std::optional<std::string>("");
  // When the buffer is too small, n counts the terminating null; the second call returns the
  // length without it, so the resize drops the null.
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(wide.c_str(), value.data(), n);
  value.resize(got);
  return narrow(value);
}

void set_env(const char* name, const std::optional<std::string>& value) {
  const std::wstring wide = widen(name);
  // The runtime's "NAME=" removes the variable, so it goes first.
  const std::wstring assignment = wide + L"=" + (value ? widen(*value) : std::wstring());
  ::_wputenv(assignment.c_str());
  // A null value pointer removes the variable from the process environment.
  const std::wstring wide_value = value ? widen(*value) : std::wstring();
  ::SetEnvironmentVariableW(wide.c_str(), value ? wide_value.c_str() : nullptr);
}

void set_mtime(const std::filesystem::path& path, long long unix_seconds) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened, and FILE_FLAG_OPEN_REPARSE_POINT opens
  // a link itself rather than its target.
  HANDLE h = ::CreateFileW(
      path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  // FILETIME counts 100-nanosecond ticks, hence the factor of ten million; the added seconds shift
  // Unix time onto FILETIME's starting point.
  const auto ticks = static_cast<ULONGLONG>((unix_seconds + 11'644'473'600LL) * 10'000'000LL);
  // The 64-bit count splits into its low and high 32-bit halves.
  FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Only the last-write time is set; the null pointers leave the creation and access times as they
  // are.
  const BOOL ok = ::SetFileTime(h, nullptr, nullptr, &t);
  ::CloseHandle(h);
  if (!ok) throw std::runtime_error("cannot set the time of " + path.string());
}

void write_fake_terminal(const std::filesystem::path& bin) {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The recorder is looked for beside the running test executable, found through the module's own
  // path.
  const auto recorder =
      std::filesystem::path(std::wstring(self, n)).parent_path() / "morvane_test_recorder.exe";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(recorder, bin / "wt.exe",
                             std::filesystem::copy_options::overwrite_existing);
  // codex as npm installs it, for a launch to find node and the entry
  // script the batch file names; the recorder stands in for node.exe.
  std::ofstream(bin / "codex.cmd", std::ios::binary) << kNpmCodexShim;
  // kNpmCodexEntry uses backslashes, which std::filesystem::path takes as separators on Windows.
  const auto entry = bin / std::filesystem::path(std::string(kNpmCodexEntry));
  std::filesystem::create_directories(entry.parent_path());
  // Only the file's existence matters; its content is never run, because node.exe is the recorder.
  std::ofstream(entry, std::ios::binary) << "// codex's entry script\n";
  std::filesystem::copy_file(recorder, bin / "node.exe",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace morvane::testing
