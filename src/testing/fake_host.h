// A ShellHost that records what the operations asked of it, for tests.
#pragma once

#include <string>
#include <vector>

#include "shell/shell_host.h"

namespace morvane::shell {

// Each action appends its name to calls, with the URL, path, JSON text or code where it has one,
// so a test can check both what was asked and in what order. Queries return the fields that the
// test set.
class FakeHost : public ShellHost {
 public:
  std::vector<std::string> calls;  // "minimize", "open_url https://…", …
  WindowState state;
  std::vector<MonitorInfo> screens;
  // Passed unchanged to every dialog's callback, so it answers each dialog until the test changes
  // it.
  std::optional<std::vector<std::string>> chosen;  // what the next dialog answers
  FileDialog last_dialog;
  Result<void> open_result;

  WindowState window_state() override { return state; }
  std::vector<MonitorInfo> monitors() override { return screens; }
  // Index 0 is reported as current whenever any screen is set; with no screens there is no current
  // monitor.
  std::optional<std::size_t> current_monitor() override {
    return screens.empty() ? std::nullopt : std::optional<std::size_t>(0);
  }
  // A fixed point, so tests can expect exact coordinates.
  Position cursor_position() override { return {3, 4}; }
  void minimize() override { calls.push_back("minimize"); }
  void toggle_maximize() override { calls.push_back("toggle_maximize"); }
  void close() override { calls.push_back("close"); }
  void start_dragging() override { calls.push_back("start_dragging"); }
  // Callbacks run at once, inside the call, so a test sees the outcome without waiting; open_url
  // passes open_result on.
  void open_url(const std::string& url, Done done) override {
    calls.push_back("open_url " + url);
    done(open_result);
  }
  void reveal_item(const std::string& path, Done done) override {
    calls.push_back("reveal " + path);
    done({});
  }
  void choose(const FileDialog& dialog, DialogDone done) override {
    calls.push_back("choose");
    last_dialog = dialog;
    done(chosen);
  }
  void post_message(const std::string& json_text) override { calls.push_back("post " + json_text); }
  void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
  Result<void> restart() override {
    calls.push_back("restart");
    return {};
  }
};

}  // namespace morvane::shell
