// A stand-in for wt.exe and powershell.exe in the launch tests: writes its
// command line and its working directory, one a line, to started.txt in its
// own directory, then ends.
#include <windows.h>

#include <string>

int main() {
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self, n);
  dir = dir.substr(0, dir.find_last_of(L'\\'));
  wchar_t cwd[MAX_PATH];
  const DWORD cwd_length = ::GetCurrentDirectoryW(MAX_PATH, cwd);
  const std::wstring text =
      std::wstring(::GetCommandLineW()) + L"\n" + std::wstring(cwd, cwd_length) + L"\n";
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
  // Written under a temporary name and renamed, so a reader never sees half.
  const std::wstring temp = dir + L"\\started.tmp";
  HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  ::WriteFile(h, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  ::CloseHandle(h);
  return ::MoveFileExW(temp.c_str(), (dir + L"\\started.txt").c_str(), MOVEFILE_REPLACE_EXISTING)
             ? 0
             : 1;
}
