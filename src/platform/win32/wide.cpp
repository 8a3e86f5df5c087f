#include "platform/win32/wide.h"

namespace morvane::platform::win32 {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

namespace {

std::optional<std::string> narrow(std::wstring_view utf16, DWORD flags) {
  if (utf16.empty()) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, flags, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<std::string> narrow_strict(std::wstring_view utf16) {
  return narrow(utf16, WC_ERR_INVALID_CHARS);
}

std::string narrow_lossy(std::wstring_view utf16) {
  // Done by hand: the system's replacement of lone surrogates has varied
  // between versions.
  std::wstring clean(utf16);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const wchar_t c = clean[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 &&
        clean[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      clean[i] = 0xFFFD;
    }
  }
  return narrow(clean, 0).value_or(std::string());
}

namespace {

std::wstring current_directory() {
  std::wstring dir(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    if (n == 0) return {};
    if (n < dir.size()) {
      dir.resize(n);
      return dir;
    }
    dir.resize(n);
  }
}

}  // namespace

std::wstring long_path(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  if (native.empty() || native.starts_with(L"\\\\?\\") || native.starts_with(L"\\\\.\\")) {
    return native;
  }
  // The full form resolves "." and ".." and makes every separator a
  // backslash: the extended-length form would take them literally. An
  // absolute path, or a relative one below the current directory, is made
  // full from its text, so a name from a listing is never renamed (the
  // system's step drops a final dot or blank and turns "CON" into a device).
  if (auto full = windows::lexical_full_path(native)) return windows::extended_length_form(*full);
  if (!native.starts_with(L'\\') && !native.starts_with(L'/') &&
      !(native.size() >= 2 && native[1] == L':')) {
    if (auto full = windows::lexical_full_path(current_directory() + L"\\" + native)) {
      return windows::extended_length_form(*full);
    }
  }
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return native;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  return windows::extended_length_form(full);
}

std::wstring child_path(const std::wstring& dir, std::wstring_view name) {
  std::wstring child = dir;
  if (!child.ends_with(L'\\')) child += L'\\';
  child += name;
  return child;
}

Handle open_for_metadata(const std::filesystem::path& path, bool follow_links) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return Handle(::CreateFileW(long_path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr));
}

Result<OwnStatus> own_status(const std::filesystem::path& path) {
  // The attribute query reports a link itself and opens nothing: a copy asks
  // it for every file, and an open costs far more (under Wine, fifty times).
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(long_path(path).c_str(), GetFileExInfoStandard, &data)) {
    return fail(last_error_text());
  }
  OwnStatus status;
  status.entry.attributes = data.dwFileAttributes;
  // Only a reparse point is opened, for its tag.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    const Handle h = open_for_metadata(path, false);
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (h.valid() &&
        ::GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
      status.entry.reparse_tag = tag.ReparseTag;
    }
  }
  status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  status.modified = windows::file_time_from_ticks(ticks_of(data.ftLastWriteTime));
  return status;
}

}  // namespace morvane::platform::win32
