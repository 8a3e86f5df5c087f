// The plugins start-up adds to the shell: the system opener, native dialogs
// and the process's own end and restart.
#include <filesystem>
#include <system_error>

#include "app/permissions.h"
#include "shell/module.h"
#include "shell/scripts.h"

namespace morvane::shell {
namespace {

// Works like optional_string but for flags. An absent or null value reads as false, so an omitted
// flag cannot be told from an explicit false.
Result<bool> optional_bool(const nlohmann::json& args, std::string_view operation,
                           std::string_view key) {
  auto value = args.find(key);
  if (value == args.end() || value->is_null()) return false;
  if (!value->is_boolean()) {
    return fail(std::string(operation) + ": `" + std::string(key) + "` must be a boolean");
  }
  return value->get<bool>();
}

// Turns a host's Result<void> into the page's answer: the JSON text null on success, or the host's
// error text otherwise.
void answer_void(const Reply& reply, const Result<void>& done) {
  if (done) return reply("null");
  reply(fail(done.error()));
}

void open_url(OperationCall call) {
  auto url = required_string(call.args, "opener:open_url", "url");
  if (!url) return call.reply(fail(std::move(url.error())));
  // The URL must pass the permission tables before the host sees it. A refused URL answers the
  // check's error, and the host is never called.
  if (auto allowed = app::check_opener_url(call.context.permissions, *url); !allowed) {
    return call.reply(fail(std::move(allowed.error())));
  }
  // The host answers later through the callback, so the reply is captured by value and answer_void
  // sends it on.
  call.host.open_url(*url, [reply = call.reply](Result<void> done) { answer_void(reply, done); });
}

void reveal_item_in_dir(OperationCall call) {
  auto path = required_string(call.args, "opener:reveal_item_in_dir", "path");
  if (!path) return call.reply(fail(std::move(path.error())));
  std::error_code error;
  // With an error_code, a filesystem error does not throw; exists returns false instead, so it
  // also answers "does not exist".
  if (!std::filesystem::exists(std::filesystem::path(*path), error)) {
    return call.reply(fail("reveal " + *path + ": the path does not exist"));
  }
  call.host.reveal_item(*path,
                        [reply = call.reply](Result<void> done) { answer_void(reply, done); });
}

// Answers a path, an array of paths for a multiple choice, or null when the
// user cancelled.
void choose(OperationCall call, std::string_view operation, bool save) {
  FileDialog dialog;
  dialog.save = save;
  // A save dialog never reads directory or multiple and leaves them as FileDialog sets them.
  if (!save) {
    auto directory = optional_bool(call.args, operation, "directory");
    if (!directory) return call.reply(fail(std::move(directory.error())));
    auto multiple = optional_bool(call.args, operation, "multiple");
    if (!multiple) return call.reply(fail(std::move(multiple.error())));
    dialog.directory = *directory;
    dialog.multiple = *multiple;
  }
  auto title = optional_string(call.args, operation, "title");
  if (!title) return call.reply(fail(std::move(title.error())));
  auto default_path = optional_string(call.args, operation, "defaultPath");
  if (!default_path) return call.reply(fail(std::move(default_path.error())));
  dialog.title = std::move(*title);
  dialog.default_path = std::move(*default_path);

  // multiple is captured by value because the dialog may answer after choose has returned. For
  // example, picking "/a" answers "/a", or ["/a"] when multiple was set.
  const bool multiple = dialog.multiple;
  call.host.choose(dialog, [reply = call.reply, multiple](auto paths) {
    // A missing or empty list of paths is treated as a cancel and answers null.
    if (!paths || paths->empty()) return reply("null");
    if (multiple) return reply(to_json_text(*paths));
    reply(to_json_text(paths->front()));
  });
}

void exit_process(OperationCall call) {
  int code = 0;
  if (auto value = call.args.find("code"); value != call.args.end() && !value->is_null()) {
    if (!value->is_number_integer()) {
      return call.reply(fail("process:exit: `code` must be an integer"));
    }
    code = value->get<int>();
  }
  // The page is answered before the host ends the process, so its promise settles while the page
  // can still receive the reply.
  call.reply("null");
  call.host.exit(code);
}

void restart_process(OperationCall call) {
  auto restarted = call.host.restart();
  // A failed restart answers the host's error text, and nothing is sent before that.
  if (!restarted) return call.reply(fail(std::move(restarted.error())));
  call.reply("null");
}

}  // namespace

Module opener_plugin() {
  // Only the opener brings a page script; Router::page_scripts hands it to the page.
  Module module{"opener", {}, opener_script()};
  module.operations = {{"open_url", open_url}, {"reveal_item_in_dir", reveal_item_in_dir}};
  return module;
}

Module dialog_plugin() {
  Module module{"dialog", {}, {}};
  module.operations = {
      {"open", [](OperationCall call) { choose(std::move(call), "dialog:open", false); }},
      {"save", [](OperationCall call) { choose(std::move(call), "dialog:save", true); }},
  };
  return module;
}

Module process_plugin() {
  Module module{"process", {}, {}};
  module.operations = {{"exit", exit_process}, {"restart", restart_process}};
  return module;
}

}  // namespace morvane::shell
