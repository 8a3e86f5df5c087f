// Where the program's commands run: never on the window's thread, which only
// hands calls in and answers out, so the window keeps painting and taking
// input while `claude` takes its time.
//
// Each command runs on the lane the command table gives it (CommandLane in
// lib/dispatch_command.h): one worker applies the ordered lane's commands one
// at a time in the order they were submitted; a command of the beside lane
// runs on a thread of its own, beside the ordered lane and beside the others.
// Every answer comes back through dispatch(), on the window's thread.
#pragma once

#include <memory>
#include <string_view>

#include "shell/module.h"
#include "shell/router.h"

namespace morvane::shell {

struct OrderedLane;

class CommandWorkers {
 public:
  // `handler` serves a command on the calling thread (dispatch_command).
  explicit CommandWorkers(CommandHandler handler);
  // Does not wait: a command still running (a slow `claude`) is left to the
  // end of the process, and commands not yet started are dropped.
  ~CommandWorkers();
  CommandWorkers(const CommandWorkers&) = delete;
  CommandWorkers& operator=(const CommandWorkers&) = delete;

  // Call on the window's thread. Returns false, answering nothing, when
  // `name` is none of the program's commands. Otherwise queues the command on its
  // lane and returns at once; `reply` is called exactly once, later, on the
  // window's thread.
  bool submit(std::string_view name, Payload payload, Reply reply);

 private:
  CommandHandler handler_;
  std::shared_ptr<OrderedLane> ordered_;  // shared with its worker thread
};

}  // namespace morvane::shell
