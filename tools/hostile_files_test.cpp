// Files a cloned repository or a plugin can plant where the program reads
// (git stores symbolic links): each command must answer exactly as it does
// when the file is not there, within a bounded wait and a bounded amount of
// memory. Every command runs in its own morvane-invoke process, so its peak
// memory is its own and a hang or a crash cannot take the test with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "testing/host.h"
#include "testing/temp_home.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;
using testing::write_file;

// Past this a command counts as hung (the MCP listing waits 45 s at most).
constexpr auto kCommandBound = std::chrono::seconds(60);
constexpr long kPeakMemoryBoundKiB = 256 * 1024;

struct Invoked {
  int exit_code = -1;  // the signal number plus 128 when it was killed
  std::string out;
  long peak_kib = 0;
};

// Runs morvane-invoke in `home` from `cwd`, under an address-space limit so
// that a fault that floods memory fails the test rather than the machine.
Invoked invoke(const fs::path& home, const fs::path& cwd, const std::string& name,
               const std::string& args) {
  const fs::path out_file = home / "invoke.out";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(in, 0) < 0 || ::chdir(cwd.c_str()) != 0) {
      ::_exit(126);
    }
    const rlimit memory{std::size_t{2} << 30, std::size_t{2} << 30};
    ::setrlimit(RLIMIT_AS, &memory);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("PATH", (home / "bin").c_str(), 1);
    ::execl(MORVANE_INVOKE, MORVANE_INVOKE, name.c_str(), args.c_str(), nullptr);
    ::_exit(127);
  }
  Invoked run;
  int status = 0;
  rusage usage{};
  const auto give_up = std::chrono::steady_clock::now() + kCommandBound;
  pid_t done = 0;
  while ((done = ::wait4(pid, &status, WNOHANG, &usage)) == 0 &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::wait4(pid, &status, 0, &usage);
    ADD_FAILURE() << name << " did not answer within the bound";
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = testing::read_text(out_file);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

// A skill record's size and times depend on what the SKILL.md is (a link has
// its own size): everything else must match.
json comparable(const std::string& out) {
  json value = json::parse(out, nullptr, false);
  if (!value.is_array()) return value;
  for (json& item : value) {
    if (!item.is_object()) continue;
    for (const char* key : {"size_bytes", "size_human", "file_count", "modified", "modified_ts"}) {
      item.erase(key);
    }
  }
  return value;
}

// A home with a skill of each kind, a user and a project server, a saved
// loadout that uses both, a `claude` that lists them and a terminal that
// only records that it was started.
struct Home {
  TempDir dir;
  fs::path project = dir / "proj";

  Home() {
    testing::write_fake_terminal(dir / "bin");
    fs::create_directories(project / ".git");
    write_file(dir / "bin" / "claude",
               "#!/bin/sh\n"
               "case \"$*\" in\n"
               "  --version) echo '2.1.0 (Claude Code)' ;;\n"
               "  'mcp list') printf 'files: npx -y files - \\342\\234\\223 Connected\\n' ;;\n"
               "esac\n");
    fs::permissions(dir / "bin" / "claude", fs::perms::owner_all);
    for (const char* tool : {"sh", "mv", "cat", "yes", "printf"}) {
      fs::create_symlink(fs::path("/bin") / tool, dir / "bin" / tool);
    }
    write_file(dir / ".claude.json", R"({"mcpServers":{"files":{"command":"npx"}}})");
    write_file(project / ".mcp.json", R"({"mcpServers":{"web":{"url":"https://h/mcp"}}})");
    write_file(dir / ".claude/skills/notes/SKILL.md",
               "---\nname: notes\ndescription: Use when taking notes in a file.\n---\n");
    write_file(dir / ".claude/skills/evil/SKILL.md", "");
    const fs::path plugin = dir / "plugin";
    write_file(plugin / "skills/helper/SKILL.md", "---\nname: helper\n---\n");
    write_file(dir / ".claude/plugins/installed_plugins.json",
               json{{"plugins", {{"kit@market", {{{"installPath", plugin.string()}}}}}}}.dump());
    write_file(
        dir / ".morvane/profiles.json",
        json::array(
            {{{"id", "mine"},
              {"name", "Mine"},
              {"agent", "claude"},
              {"workdir", project.string()},
              {"skills", json::array()},
              {"mcps",
               {{{"name", "files"}, {"scope", "user"}}, {{"name", "web"}, {"scope", "project"}}}}}})
            .dump());
  }
};

struct Command {
  const char* name;
  const char* args;
};
constexpr Command kCatalogue[] = {{"scan_skills", "{}"},
                                  {"list_mcp", "{}"},
                                  {"health_check", "{}"},
                                  {"claude_version", "{}"},
                                  {"list_profiles", "{}"}};
constexpr Command kLaunch = {"launch_agent",
                             R"({"id":"mine","workdirOverride":null,"confirmed":true})"};

void make_fifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

void make_link(const fs::path& path, const fs::path& target) {
  fs::remove(path);
  fs::create_symlink(target, path);
}

std::string deep_servers(std::size_t depth) {
  return R"({"mcpServers":{"evil":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

// Front matter that YAML would expand to about 300 MB: one long string and
// thousands of aliases of it. No line names a field, so the line reading
// finds nothing either.
std::string alias_bomb() {
  std::string text = "---\ns: &s \"" + std::string(100000, 'x') + "\"\nl: [*s";
  for (int i = 0; i < 3000; ++i) text += ", *s";
  return text + "]\n---\n";
}

struct HostileCase {
  std::string label;
  // The file the case replaces, relative to the home.
  std::string path;
  // Puts the hostile thing at `path`.
  std::function<void(const fs::path&)> plant;
  bool launches = true;  // whether the saved loadout is still there to launch
  // What the expected answers come from: the same home with `path` removed,
  // or (for a SKILL.md that is a regular file by its status) left empty, as
  // a SKILL.md that cannot be read reads as one without front matter.
  bool expect_empty = false;
};

std::vector<HostileCase> hostile_cases() {
  const std::string claude_json = ".claude.json";
  const std::string mcp_json = "proj/.mcp.json";
  const std::string plugins = ".claude/plugins/installed_plugins.json";
  const std::string skill_md = ".claude/skills/evil/SKILL.md";
  const std::string profiles = ".morvane/profiles.json";
  std::vector<HostileCase> cases;
  for (const auto& [label, path] : {std::pair{"~/.claude.json", claude_json},
                                    {".mcp.json", mcp_json},
                                    {"plugin list", plugins},
                                    {"SKILL.md", skill_md},
                                    {"profiles file", profiles}}) {
    const bool launches = path != profiles;
    cases.push_back({std::string(label) + " is a FIFO", path, make_fifo, launches});
    cases.push_back({std::string(label) + " links to /dev/zero", path,
                     [](const fs::path& p) { make_link(p, "/dev/zero"); }, launches});
    // Claims to be a regular file and never ends.
    if (fs::exists("/proc/self/pagemap")) {
      cases.push_back({std::string(label) + " links to /proc/self/pagemap", path,
                       [](const fs::path& p) { make_link(p, "/proc/self/pagemap"); }, launches,
                       path == skill_md});
    }
  }
  for (const auto& [label, path] :
       {std::pair{"~/.claude.json", claude_json}, {".mcp.json", mcp_json}}) {
    cases.push_back({std::string(label) + " nests 100,000 levels deep", path,
                     [](const fs::path& p) { write_file(p, deep_servers(100000)); }});
  }
  cases.push_back({"SKILL.md holds an alias bomb", skill_md,
                   [](const fs::path& p) { write_file(p, alias_bomb()); }, true, true});
  // Prints without end, faster than any wait could read.
  cases.push_back({"claude prints without end", "bin/claude", [](const fs::path& p) {
                     write_file(p, "#!/bin/sh\nexec yes 'files: npx -y files - connected'\n");
                     fs::permissions(p, fs::perms::owner_all);
                   }});
  return cases;
}

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.label; }

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, EachCommandAnswersAsIfTheFileWereNotThere) {
  if (testing::windows_host()) GTEST_SKIP() << "FIFOs and device links are POSIX fixtures";
  {
    const HostileCase& c = GetParam();
    std::vector<Command> commands(std::begin(kCatalogue), std::end(kCatalogue));
    if (c.launches) commands.push_back(kLaunch);

    // One home, first without the file, then with the hostile one.
    Home home;
    if (!c.expect_empty) fs::remove(home.dir / c.path);
    std::vector<Invoked> expected;
    for (const Command& command : commands) {
      expected.push_back(invoke(home.dir.path(), home.project, command.name, command.args));
    }
    c.plant(home.dir / c.path);
    for (std::size_t i = 0; i < commands.size(); ++i) {
      SCOPED_TRACE(commands[i].name);
      const Invoked got = invoke(home.dir.path(), home.project, commands[i].name, commands[i].args);
      EXPECT_EQ(got.exit_code, expected[i].exit_code) << got.out;
      EXPECT_EQ(comparable(got.out), comparable(expected[i].out));
      EXPECT_LT(got.peak_kib, kPeakMemoryBoundKiB);
    }
  }
}

// One test a case, so they run side by side.
INSTANTIATE_TEST_SUITE_P(Table, HostileFiles, ::testing::ValuesIn(hostile_cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           std::string name;
                           for (const char ch : info.param.label) {
                             if (std::isalnum(static_cast<unsigned char>(ch)))
                               name += ch;
                             else if (!name.empty() && name.back() != '_')
                               name += '_';
                           }
                           return name;
                         });

// The profiles file is read whole into records: a large one, in the form
// the program writes, takes a few times its size in memory, not tens of
// times (its list answer, about as large as the file, included).
TEST(LargeFiles, AProfilesFileOfSmallLoadoutsListsWithinAFewTimesItsSize) {
  if (testing::windows_host()) GTEST_SKIP() << "peak memory is read from wait4";
  Home home;
  std::string text = "[";
  int count = 0;
  while (text.size() < (std::size_t{30} << 20)) {
    if (count > 0) text += ",";
    const json loadout = {
        {"id", "p" + std::to_string(count)},
        {"name", "n"},
        {"note", ""},
        {"agent", "claude"},
        {"workdir", "/home/dev/work"},
        {"skills", {{{"name", "s"}, {"scope", "personal"}, {"plugin", nullptr}, {"path", ""}}}},
        {"mcps", json::array()},
        {"model", nullptr},
        {"effort", nullptr},
        {"prompt", nullptr},
        {"skipPerms", false},
        {"builtin", false}};
    text += "\n  " + loadout.dump(2);
    ++count;
  }
  write_file(home.dir / ".morvane/profiles.json", text + "\n]");
  const Invoked got = invoke(home.dir.path(), home.project, "list_profiles", "{}");
  ASSERT_EQ(got.exit_code, 0);
  EXPECT_EQ(json::parse(got.out).size(), static_cast<std::size_t>(count) + 3);
  EXPECT_LT(got.peak_kib * 1024, 5 * static_cast<long>(text.size()));
}

}  // namespace
}  // namespace morvane
