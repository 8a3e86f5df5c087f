/*
 * Checks the build's permission tables and the three checks made with them. The table test pins
 * the grant count, order, labels and per-module counts. The check_call tests run granted names,
 * then names that each differ from a grant in one way: the operation, the window label or the
 * origin. A denial is tested on tables built in place, since the build has none. The opener test
 * covers allowed schemes and rejected characters, and the last test traces the wildcard rules on
 * their own.
 */
#include "app/permissions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace morvane::app {
namespace {

TEST(PermissionTables, GrantEveryModuleItsOperationsToTheMainWindowOnly) {
  PermissionTables tables = permission_tables();
  ASSERT_EQ(tables.granted.size(), 107u);
  // is_sorted alone accepts equal neighbours, so adjacent_find on the same projection is what
  // rejects a duplicate grant. Together they require strictly ascending operation names.
  EXPECT_TRUE(
      std::ranges::is_sorted(tables.granted, std::ranges::less{}, &GrantedOperation::operation) &&
      std::ranges::adjacent_find(tables.granted, {}, &GrantedOperation::operation) ==
          tables.granted.end())
      << "sorted and without duplicates";
  std::map<std::string, int> per_module;
  for (const GrantedOperation& entry : tables.granted) {
    EXPECT_EQ(entry.window, "main") << entry.operation;
    // The module is the text before the first ':'. For a name with no ':', find returns npos and
    // substr keeps the whole name, so such an entry would appear as a module of its own and fail
    // the comparison below.
    ++per_module[std::string(entry.operation.substr(0, entry.operation.find(':')))];
  }
  // These counts add up to 107 (window 32, menu 22, tray 12, and so on), the size asserted above,
  // so every entry is counted under exactly one of these thirteen modules.
  EXPECT_EQ(per_module, (std::map<std::string, int>{{"app", 8},
                                                    {"dialog", 3},
                                                    {"event", 4},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"opener", 2},
                                                    {"path", 8},
                                                    {"process", 2},
                                                    {"resources", 1},
                                                    {"tray", 12},
                                                    {"updater", 4},
                                                    {"webview", 4},
                                                    {"window", 32}}));
  EXPECT_TRUE(tables.denied.empty());
  // With no denials and app_permissions false, the plain commands in the next test pass without an
  // entry of their own.
  EXPECT_FALSE(tables.app_permissions);
}

TEST(CheckCall, GrantsThePagesCallsInTheMainWindow) {
  PermissionTables tables = permission_tables();
  for (std::string_view name :
       {"window:minimize", "window:toggle_maximize", "window:close", "window:start_dragging",
        "window:internal_toggle_maximize", "window:is_maximized", "window:inner_size",
        "app:version", "app:name", "app:identifier", "dialog:open", "opener:open_url",
        "opener:reveal_item_in_dir", "process:exit", "process:restart", "updater:check",
        "updater:download_and_install", "tray:new", "menu:popup",
        // The program's own commands carry no entry and pass.
        "scan_skills", "launch_agent"}) {
    // Every name is checked with label "main" and origin kLocal, the only pair the grants allow.
    EXPECT_TRUE(check_call(tables, name, "main", CallOrigin::kLocal).has_value()) << name;
  }
}

TEST(CheckCall, RefusesWhatIsNotGrantedOtherWindowsAndOtherOrigins) {
  PermissionTables tables = permission_tables();
  struct Case {
    std::string_view name, label;
    CallOrigin origin;
  };
  // Each case changes one thing from an allowed call: an ungranted window operation, an unknown
  // module, an empty operation ("window:"), a capitalised module, a label that is not exactly
  // "main" (different case, a suffix or empty), or a remote origin. The last case refuses a plain
  // command from a remote page.
  constexpr Case cases[] = {
      {"window:set_size", "main", CallOrigin::kLocal},
      {"window:set_position", "main", CallOrigin::kLocal},
      {"window:set_title", "main", CallOrigin::kLocal},
      {"window:set_decorations", "main", CallOrigin::kLocal},
      {"fs:read_file", "main", CallOrigin::kLocal},
      {"window:", "main", CallOrigin::kLocal},
      {"Window:minimize", "main", CallOrigin::kLocal},
      {"window:minimize", "settings", CallOrigin::kLocal},
      {"window:minimize", "Main", CallOrigin::kLocal},
      {"window:minimize", "main2", CallOrigin::kLocal},
      {"window:minimize", "", CallOrigin::kLocal},
      {"window:minimize", "main", CallOrigin::kRemote},
      {"scan_skills", "main", CallOrigin::kRemote},
  };
  for (const auto& c : cases) {
    auto result = check_call(tables, c.name, c.label, c.origin);
    ASSERT_FALSE(result.has_value()) << c.name << " from " << c.label;
    // The message is the same whatever rule refused the call, so it does not show which part
    // failed.
    EXPECT_EQ(result.error(), "Command " + std::string(c.name) + " not allowed by ACL");
  }
}

TEST(CheckCall, ADeniedOperationLosesItsGrant) {
  static constexpr GrantedOperation kGranted[] = {{"window:close", "main"}};
  static constexpr std::string_view kDenied[] = {"window:close"};
  // The arrays are static so the spans stay valid for the whole test. The opener scope is left
  // empty and app_permissions false, so only the denied list can explain the refusal.
  PermissionTables tables{kGranted, kDenied, {}, false};
  EXPECT_EQ(check_call(tables, "window:close", "main", CallOrigin::kLocal).error(),
            "Command window:close not allowed by ACL");
}

TEST(OpenerScope, OpensWebMailAndTelephoneLinksOnly) {
  PermissionTables tables = permission_tables();
  for (std::string_view url : {"https://example.org/docs?x=1", "http://localhost:8080/",
                               "mailto:someone@example.org", "tel:+44-20-7946-0000"}) {
    EXPECT_TRUE(check_opener_url(tables, url).has_value()) << url;
  }
  for (std::string_view url :
       {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "HTTPS://example.org",
        " https://example.org", "smb://host/share", "morvane://localhost/index.html", "",
        // A break inside an allowed prefix: the system's handler could read
        // what follows it as a second address.
        "https://x/\nfile:///etc/passwd", "https://x/\r\nfile:///etc/passwd", "https://x/\tx",
        "https://x/ file:///etc/passwd", "tel:+44 20 7946 0000", "https://x/\x7f",
        "https://x/\u0085", "https://x/\u00a0", "https://x/\u2028", "mailto:a@b.c\u3000"}) {
    // The refusal message repeats the URL exactly as it was given, including the empty one and any
    // control characters.
    EXPECT_EQ(check_opener_url(tables, url).error(), "Not allowed to open " + std::string(url));
  }
}

TEST(WildcardMatch, StarMatchesAnyRun) {
  struct Case {
    std::string_view pattern, text;
    bool match;
  };
  // For "a*b*c" against "aXbYbZc", the stars take "X" and "YbZ", so it matches. "aXbYbZ" fails
  // because the text does not end in "c". "*.js" fails on "x.json" because the pattern must cover
  // the whole text. "**a" behaves like "*a".
  constexpr Case cases[] = {
      {"http://*", "http://", true},
      {"http://*", "http://a/b/c", true},
      {"http://*", "https://a", false},
      {"*", "", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*.js", "x.json", false},
      {"tel:*", "tel:", true},
      {"", "", true},
      {"", "x", false},
      {"**a", "bbba", true},
      {"a*", "b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

}  // namespace
}  // namespace morvane::app
