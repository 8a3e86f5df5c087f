// The window module: the title bar's controls and the read-only queries of
// the window and its monitors. Nothing here changes the window's size,
// position, title or decorations; those operations are not granted.
#include "shell/module.h"

namespace morvane::shell {
namespace {

nlohmann::json to_json(Position p) { return {{"x", p.x}, {"y", p.y}}; }
nlohmann::json to_json(Size s) { return {{"width", s.width}, {"height", s.height}}; }

// workArea nests its own position and size beside the monitor's full bounds.
nlohmann::json to_json(const MonitorInfo& m) {
  nlohmann::json work = {{"position", to_json(m.work_position)}, {"size", to_json(m.work_size)}};
  return {{"name", m.name},
          {"position", to_json(m.position)},
          {"size", to_json(m.size)},
          {"workArea", work},
          {"scaleFactor", m.scale_factor}};
}

// Wraps a ShellHost member that takes no arguments. The operation ignores its args and always
// replies null.
Operation action(void (ShellHost::*act)()) {
  return [act](OperationCall call) {
    (call.host.*act)();
    call.reply("null");
  };
}

// Takes a plain function pointer, so only capture-free lambdas convert to it. The result is
// serialized as the reply.
Operation query(nlohmann::json (*read)(ShellHost&)) {
  return [read](OperationCall call) { call.reply(to_json_text(read(call.host))); };
}

// Takes a pointer to a bool member of WindowState. The state is read at call time and replied as
// the literal true or false.
Operation flag(bool WindowState::*member) {
  return [member](OperationCall call) {
    call.reply((call.host.window_state().*member) ? "true" : "false");
  };
}

// Gives null when the host supplies no index or one past the list. With no monitors,
// primary_monitor (index 0) replies null.
nlohmann::json monitor_at(ShellHost& host, std::optional<std::size_t> index) {
  const auto monitors = host.monitors();
  if (!index || *index >= monitors.size()) return nullptr;
  return to_json(monitors[*index]);
}

// The monitor that holds the point, or null.
void monitor_from_point(OperationCall call) {
  const auto x = call.args.find("x");
  const auto y = call.args.find("y");
  // A missing key, or a string such as "10", gets an error rather than a null answer.
  if (x == call.args.end() || y == call.args.end() || !x->is_number() || !y->is_number()) {
    return call.reply(fail("window:monitor_from_point: `x` and `y` must be numbers"));
  }
  const double px = x->get<double>();
  const double py = y->get<double>();
  for (const MonitorInfo& m : call.host.monitors()) {
    // Bounds are half-open, so a monitor at x 0 with width 1920 holds x 1919.5 but not 1920. A
    // shared edge belongs to the right or lower monitor, and the first match in list order wins.
    if (px >= m.position.x && px < m.position.x + m.size.width && py >= m.position.y &&
        py < m.position.y + m.size.height) {
      return call.reply(to_json_text(to_json(m)));
    }
  }
  // A point in a gap or outside every monitor replies null, not an error.
  call.reply("null");
}

}  // namespace

Module window_module() {
  Module module{"window", {}, {}};
  // internal_toggle_maximize runs the same host action as toggle_maximize. Every entry maps to
  // action, query or flag except monitor_from_point, which reads arguments.
  module.operations = {
      {"minimize", action(&ShellHost::minimize)},
      {"toggle_maximize", action(&ShellHost::toggle_maximize)},
      {"internal_toggle_maximize", action(&ShellHost::toggle_maximize)},
      {"close", action(&ShellHost::close)},
      {"start_dragging", action(&ShellHost::start_dragging)},

      {"get_all_windows", query([](ShellHost&) { return nlohmann::json::array({"main"}); })},
      {"title", query([](ShellHost& h) { return nlohmann::json(h.window_state().title); })},
      {"theme", query([](ShellHost& h) {
         return nlohmann::json(h.window_state().dark_theme ? "dark" : "light");
       })},
      {"scale_factor",
       query([](ShellHost& h) { return nlohmann::json(h.window_state().scale_factor); })},
      {"inner_position",
       query([](ShellHost& h) { return to_json(h.window_state().inner_position); })},
      {"outer_position",
       query([](ShellHost& h) { return to_json(h.window_state().outer_position); })},
      {"inner_size", query([](ShellHost& h) { return to_json(h.window_state().inner_size); })},
      {"outer_size", query([](ShellHost& h) { return to_json(h.window_state().outer_size); })},
      {"cursor_position", query([](ShellHost& h) { return to_json(h.cursor_position()); })},
      {"available_monitors", query([](ShellHost& h) {
         // Monitors appear in the host's list order, the same order the index-based queries use.
         nlohmann::json all = nlohmann::json::array();
         for (const MonitorInfo& m : h.monitors()) all.push_back(to_json(m));
         return all;
       })},
      {"primary_monitor", query([](ShellHost& h) { return monitor_at(h, 0); })},
      {"current_monitor", query([](ShellHost& h) { return monitor_at(h, h.current_monitor()); })},
      {"monitor_from_point", monitor_from_point},

      {"is_maximized", flag(&WindowState::maximized)},
      {"is_minimized", flag(&WindowState::minimized)},
      {"is_fullscreen", flag(&WindowState::fullscreen)},
      {"is_focused", flag(&WindowState::focused)},
      {"is_decorated", flag(&WindowState::decorated)},
      {"is_resizable", flag(&WindowState::resizable)},
      {"is_maximizable", flag(&WindowState::maximizable)},
      {"is_minimizable", flag(&WindowState::minimizable)},
      {"is_closable", flag(&WindowState::closable)},
      {"is_visible", flag(&WindowState::visible)},
      {"is_enabled", flag(&WindowState::enabled)},
      {"is_always_on_top", flag(&WindowState::always_on_top)},
      {"is_always_on_bottom", flag(&WindowState::always_on_bottom)},
      {"is_visible_on_all_workspaces", flag(&WindowState::on_all_workspaces)},
  };
  return module;
}

}  // namespace morvane::shell
