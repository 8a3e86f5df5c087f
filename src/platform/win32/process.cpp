#include "platform/process.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win32/program_search.h"
#include "platform/win32/wide.h"
#include "platform/windows_rules.h"

namespace morvane::platform {
namespace {

using win32::Handle;

// What the two reading threads and the caller share. Shared, not borrowed:
// a reader still blocked in a read when the caller gives up lives on until
// the child's end breaks its pipe.
struct Capture {
  std::mutex mutex;
  std::condition_variable changed;
  Handle out, err;
  std::string kept;
  std::size_t max_kept = 0;
  int running = 2;
  bool failed = false;     // a read failed or the output passed its bound
  bool abandoned = false;  // the caller stopped waiting
};

// Reads one pipe to its end with blocking reads (the quickest way on every
// Windows), keeping what comes when `keep`. Stops at a failure, past the
// bound or once the caller has given up, and then closes its pipe, so the
// child's next write fails instead of filling memory nobody reads.
void read_to_end(const std::shared_ptr<Capture>& capture, Handle& pipe, bool keep) {
  char buffer[65536];
  bool ok = true;
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(pipe.get(), buffer, sizeof buffer, &n, nullptr)) {
      ok = ::GetLastError() == ERROR_BROKEN_PIPE;
      break;
    }
    if (n == 0) break;
    const std::lock_guard lock(capture->mutex);
    if (capture->abandoned) break;
    if (!keep) continue;
    if (n > capture->max_kept - capture->kept.size()) {
      ok = false;
      break;
    }
    capture->kept.append(buffer, n);
  }
  const std::lock_guard lock(capture->mutex);
  pipe.reset();
  capture->failed = capture->failed || !ok;
  --capture->running;
  capture->changed.notify_all();
}

// Reads both outputs to their end together, so a child that fills either
// never stalls, keeping what comes on standard output. Nothing when a read
// fails or a limit is passed; the readers then stop at their next read.
std::optional<std::string> drain(Handle out, Handle err, const CaptureLimits& limits) {
  auto capture = std::make_shared<Capture>();
  capture->out.reset(out.release());
  capture->err.reset(err.release());
  capture->max_kept = limits.max_output;
  try {
    std::thread([capture] { read_to_end(capture, capture->err, false); }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  try {
    std::thread([capture] { read_to_end(capture, capture->out, true); }).detach();
  } catch (const std::system_error&) {
    const std::lock_guard lock(capture->mutex);
    capture->abandoned = true;
    return std::nullopt;
  }
  std::unique_lock lock(capture->mutex);
  const auto settled = [&] { return capture->running == 0 || capture->failed; };
  // The far future would overflow the clock conversion of a timed wait.
  if (limits.deadline == std::chrono::steady_clock::time_point::max()) {
    capture->changed.wait(lock, settled);
  } else {
    capture->changed.wait_until(lock, limits.deadline, settled);
  }
  if (capture->running != 0 || capture->failed) {
    capture->abandoned = true;
    return std::nullopt;
  }
  return std::move(capture->kept);
}

// An inheritable write end and a private read end.
bool make_pipe(Handle& read_end, Handle& write_end) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, &inherit, 0)) return false;
  read_end.reset(r);
  write_end.reset(w);
  return ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

std::optional<std::string> capture_tool_output(std::string_view name,
                                               std::span<const std::string> args,
                                               const CaptureLimits& limits) {
  const std::optional<std::wstring> cmd = win32::find_program(L"cmd.exe");
  if (!cmd) return std::nullopt;

  Handle out_read, out_write, err_read, err_write;
  if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) return std::nullopt;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle null_in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));
  if (!null_in.valid()) return std::nullopt;

  // Only these three handles reach the child, so a tool started by another
  // thread at the same moment never holds our pipes open.
  HANDLE inherited[3] = {null_in.get(), out_write.get(), err_write.get()};
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return std::nullopt;
  struct AttributeList {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~AttributeList() { ::DeleteProcThreadAttributeList(list); }
  } guard{attributes};
  if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   sizeof inherited, nullptr, nullptr)) {
    return std::nullopt;
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_in.get();
  startup.StartupInfo.hStdOutput = out_write.get();
  startup.StartupInfo.hStdError = err_write.get();
  startup.lpAttributeList = attributes;

  std::vector<std::string> cmd_args = {"/C", std::string(name)};
  cmd_args.insert(cmd_args.end(), args.begin(), args.end());
  std::wstring line = win32::widen(windows::command_line(win32::narrow_lossy(*cmd), cmd_args));
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(cmd->c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &process)) {
    return std::nullopt;
  }
  ::CloseHandle(process.hThread);
  Handle child(process.hProcess);
  // Only the child holds the write ends now, so end of file comes when it
  // (and whatever it passed them on to) has finished.
  out_write.reset();
  err_write.reset();
  null_in.reset();

  std::optional<std::string> output = drain(std::move(out_read), std::move(err_read), limits);

  // The child is waited for whatever the readers made of its output.
  if (::WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0) return std::nullopt;
  return output;
}

}  // namespace morvane::platform
