// The main window's permission tables and the checks the shell makes with
// them before it runs one of its own or its plugins' operations for the page.
//
// Operations are named "<module>:<operation>" ("window:minimize",
// "dialog:open", "opener:open_url"); the program's nine commands have plain
// names ("scan_skills") and carry no permission entry. The tables are
// constant data of the build, read on the window's thread, and need no lock.
#pragma once

#include <span>
#include <string_view>

#include "base/result.h"

namespace morvane::app {

// Where a call comes from: the application's own pages (the app origin) or
// anything else.
enum class CallOrigin { kLocal, kRemote };

// One granted operation: the operation, for the application's own pages
// only, in windows whose label equals `window` exactly (no wildcard), with no
// web view and no scope of its own.
struct GrantedOperation {
  std::string_view operation;  // "<module>:<operation>"
  std::string_view window;     // "main"
};

// The opener's global scope: URL patterns in which "*" stands for any run of
// characters.
struct UrlScope {
  std::span<const std::string_view> allow;  // "mailto:*", "tel:*", "http://*", "https://*"
  std::span<const std::string_view> deny;   // none
};

struct PermissionTables {
  std::span<const GrantedOperation> granted;  // 107 entries, sorted by operation
  std::span<const std::string_view> denied;   // none
  UrlScope opener_scope;
  // False: the application defines no permissions for its own commands, so
  // their calls from its own pages pass without a check.
  bool app_permissions;
};

// The tables of this build.
PermissionTables permission_tables() noexcept;

// True for "<module>:<operation>" names, which need a grant; false for the
// program's own commands.
bool is_shell_operation(std::string_view name) noexcept;

// Decides whether the page may make the call `name` from the window
// labelled `window_label`: a shell operation must not be denied and must be
// granted to that label for that origin; a command of the program passes
// from the application's own pages while `app_permissions` is false. A
// refused call fails with "Command {name} not allowed by ACL".
[[nodiscard]] Result<void> check_call(const PermissionTables& tables, std::string_view name,
                                      std::string_view window_label, CallOrigin origin);

// Whether the opener may hand `url` to the system: it must match an allowed
// pattern and no denied one, and hold no control character or white space
// (Unicode's White_Space). Fails with "Not allowed to open {url}".
[[nodiscard]] Result<void> check_opener_url(const PermissionTables& tables, std::string_view url);

// Wildcard match in which "*" stands for any run of characters (none
// included); every other character matches itself, case-sensitively.
bool wildcard_match(std::string_view pattern, std::string_view text) noexcept;

}  // namespace morvane::app
