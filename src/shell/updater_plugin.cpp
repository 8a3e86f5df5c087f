// The updater plugin: the page's "updater:*" operations over the updater
// core. Network work runs on a worker thread per call; answers and progress
// messages come back to the window's thread through dispatch().
#include <map>
#include <thread>

#include "shell/application.h"
#include "shell/module.h"
#include "shell/updater/updater.h"

namespace morvane::shell {
namespace {

using nlohmann::json;
using updater::Update;
using updater::UpdaterConfig;

// What the page's handles name: the updates found so far and the verified
// packages downloaded for them, waiting beside the executable. Touched only
// on the window's thread.
struct Pending {
  Update update;
  std::optional<std::filesystem::path> package;
};
// Handles map to their Pending entry. The function-local static is built on first use and lives
// for the process, and it is read and written only in code that runs on the window's thread.
std::map<long long, Pending>& pending() {
  static std::map<long long, Pending> table;
  return table;
}
// Taken and incremented only in check's dispatched callback, so handles start at 1 and are never
// reused during a run.
long long next_rid = 1;

// Built on the calling thread, so each worker gets its own copy. Only the first entry of
// `endpoints` is used, and at() throws if a required setting is missing or `endpoints` is empty.
UpdaterConfig config_of(const app::AppContext& context, const std::string& ca_file) {
  UpdaterConfig config;
  const json& settings = context.plugin_settings.at("updater");
  config.endpoint = settings.at("endpoints").at(0).get<std::string>();
  config.pubkey = settings.at("pubkey").get<std::string>();
  config.current_version = context.product.version;
  config.platform = updater::this_platform();
  config.ca_file = ca_file;
  config.executable = updater::current_executable();
  return config;
}

// Runs `work` on its own thread and answers the page on the window's thread.
template <class Work>
void in_background(Reply reply, Work work) {
  // The thread is detached, so the lambda must own reply and work by move, and nothing waits for
  // it.
  std::thread([reply = std::move(reply), work = std::move(work)]() mutable {
    auto answer = work();
    dispatch([reply = std::move(reply), answer = std::move(answer)]() mutable {
      reply(std::move(answer));
    });
  }).detach();
}

// Accepts only an integer `rid` that is already in the table. {"rid": 2.5} and a handle never
// issued by check both fail before any work starts.
Result<long long> rid_of(const json& args, std::string_view operation) {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_integer()) {
    return fail("invalid args `rid` for command `" + std::string(operation) +
                "`: a number is required");
  }
  const long long rid = it->get<long long>();
  if (!pending().contains(rid))
    return fail("no update is known by the handle " + std::to_string(rid));
  return rid;
}

// Each event gets "channel": "updater" and is serialized where it is raised, then posted from the
// window's thread. The callback holds host by reference.
updater::ProgressFn progress_to_page(ShellHost& host) {
  return [&host](const json& event) {
    json message = event;
    message["channel"] = "updater";
    dispatch([&host, text = message.dump()] { host.post_message(text); });
  };
}

void check(OperationCall call, const std::string& ca_file) {
  // The default is 30 s. A fractional `timeout` such as 1500.7 is truncated to 1500 ms by get<long
  // long>.
  std::chrono::milliseconds timeout{30000};
  if (auto t = call.args.find("timeout"); t != call.args.end() && t->is_number()) {
    timeout = std::chrono::milliseconds(t->get<long long>());
  }
  const UpdaterConfig config = config_of(call.context, ca_file);
  // The found update is filed on the window's thread, where the handles live.
  std::thread([reply = std::move(call.reply), config, timeout] {
    auto found = updater::check_for_update(config, timeout);
    dispatch([reply, found = std::move(found), current = config.current_version]() mutable {
      if (!found) return reply(fail(std::move(found.error())));
      // With no update, the page gets null and no handle is taken.
      if (!*found) return reply(std::string("null"));
      const long long rid = next_rid++;
      const Update& u = **found;
      const json answer = {{"rid", rid},
                           {"version", u.version},
                           {"currentVersion", current},
                           {"date", u.date},
                           {"body", u.notes}};
      // The Update is moved only after answer has read u, because u refers into found.
      pending()[rid] = Pending{std::move(**found), std::nullopt};
      reply(to_json_text(answer));
    });
  }).detach();
}

void download(OperationCall call, const std::string& ca_file, bool install) {
  auto rid = rid_of(call.args, install ? "updater:download_and_install" : "updater:download");
  if (!rid) return call.reply(fail(std::move(rid.error())));
  const UpdaterConfig config = config_of(call.context, ca_file);
  // rid_of proved the handle exists, so operator[] inserts nothing. The Update is copied so the
  // worker never touches the table.
  const Update update = pending()[*rid].update;
  auto progress = progress_to_page(call.host);
  const long long id = *rid;
  std::thread([reply = std::move(call.reply), config, update, progress, install, id] {
    auto package = updater::download_package(config, update, progress);
    // installed carries the download's error, or a success that the install's own result replaces
    // when install is set.
    Result<void> installed = package ? Result<void>() : fail(package.error());
    if (package && install) installed = updater::install_download(*package, config.executable);
    dispatch([reply, installed = std::move(installed), package = std::move(package), install,
              id]() mutable {
      if (!installed) return reply(fail(std::move(installed.error())));
      // Only a plain download keeps its package path for a later install; download_and_install
      // records nothing.
      if (!install) {
        // A second download of one release replaces the first.
        auto& kept = pending()[id].package;
        // The earlier package is discarded only when its path differs from the new one.
        if (kept && *kept != *package) updater::discard_download(*kept);
        kept = std::move(*package);
      }
      reply(std::string("null"));
    });
  }).detach();
}

void install(OperationCall call, const std::string& ca_file) {
  auto rid = rid_of(call.args, "updater:install");
  if (!rid) return call.reply(fail(std::move(rid.error())));
  const auto& package = pending()[*rid].package;
  // A handle that was only checked, whose download failed, or that went through
  // download_and_install has no package here.
  if (!package) return call.reply(fail("the update has not been downloaded"));
  const UpdaterConfig config = config_of(call.context, ca_file);
  // The path is copied into the worker, so it never reads the table.
  in_background(std::move(call.reply), [config, package = *package]() -> Result<std::string> {
    if (auto ok = updater::install_download(package, config.executable); !ok) {
      return fail(std::move(ok.error()));
    }
    return std::string("null");
  });
}

}  // namespace

// The CA file path comes from the MORVANE_UPDATER_CA_FILE build macro.
Module updater_plugin() { return updater_plugin(MORVANE_UPDATER_CA_FILE); }

Module updater_plugin(std::string ca_file) {
  Module module{"updater", {}, {}};
  // Each operation captures its own copy of ca_file. download and download_and_install differ only
  // in the install flag.
  module.operations = {
      {"check", [ca_file](OperationCall call) { check(std::move(call), ca_file); }},
      {"download", [ca_file](OperationCall call) { download(std::move(call), ca_file, false); }},
      {"install", [ca_file](OperationCall call) { install(std::move(call), ca_file); }},
      {"download_and_install",
       [ca_file](OperationCall call) { download(std::move(call), ca_file, true); }},
  };
  return module;
}

}  // namespace morvane::shell
