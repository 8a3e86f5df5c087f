/*
 * Names the temporary file a replace writes beside its target, and sweeps away such temporaries
 * left behind. replace_temp_path builds "." + file name + ".pid.n.tmp" in the target's own
 * directory. remove_replace_leftovers lists that directory and removes every entry that is_temp_of
 * matches against the target's file name, whatever pid or counter it carries.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/path_text.h"
#include "platform/remove_tree.h"
#include "platform/replace_file.h"

namespace morvane::platform {
namespace {

bool all_digits(std::string_view s) {
  // An empty run counts as not digits, so a name with an empty pid or counter, such as
  // ".a..5.tmp", is not taken.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "." + file name + ".{digits}.{digits}.tmp", the name replace_temp_path
// gives, and nothing else.
bool is_temp_of(std::string_view name, std::string_view file_name) {
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
  name.remove_prefix(1);
  if (!name.starts_with(file_name) || name.size() <= file_name.size() ||
      name[file_name.size()] != '.') {
    return false;
  }
  name.remove_prefix(file_name.size() + 1);
  name.remove_suffix(4);
  // The first dot splits pid from counter: with file "a", ".a.12.3.tmp" is cut down to "12.3",
  // then split into "12" and "3"; a further dot makes the second part fail all_digits.
  const std::size_t dot = name.find('.');
  return dot != std::string_view::npos && all_digits(name.substr(0, dot)) &&
         all_digits(name.substr(dot + 1));
}

}  // namespace

std::filesystem::path replace_temp_path(const std::filesystem::path& path, std::uint64_t pid,
                                        std::uint64_t n) {
  std::filesystem::path name = ".";
  name += path.filename().native();
  // For path "/d/a.txt", pid 12 and n 3 this gives "/d/.a.txt.12.3.tmp".
  name += "." + std::to_string(pid) + "." + std::to_string(n) + ".tmp";
  return path.parent_path() / name;
}

void remove_replace_leftovers(const std::filesystem::path& path) {
  const std::filesystem::path dir = path.parent_path();
  const std::string file_name = path_text(path.filename());
  // A bare file name has an empty parent, so the current directory is listed; dir / name then
  // stays relative to it.
  auto names = list_names(dir.empty() ? std::filesystem::path(".") : dir);
  // A directory that cannot be listed means nothing is removed, and no error is reported.
  if (!names) return;
  for (const ListedName& name : *names) {
    // Entries the listing could not read are skipped, and a failed removal is ignored so the rest
    // are still tried.
    if (name && is_temp_of(path_text(*name), file_name)) (void)remove_tree(dir / *name);
  }
}

}  // namespace morvane::platform
