#include "shell/command_workers.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "lib/dispatch_command.h"
#include "shell/application.h"

namespace morvane::shell {

// The ordered lane: its jobs and the one worker that takes them. The worker
// owns a share of it, so it never touches a CommandWorkers that is gone.
struct OrderedLane {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool closed = false;
  bool worker_started = false;
};

namespace {

// Serves one command on the calling thread and hands its answer to the
// window's thread.
void serve(CommandHandler handler, const std::string& name, const Payload& payload,
           const Reply& reply) {
  std::optional<Result<std::string>> answer;
  const bool handled =
      handler(name, payload, [&answer](Result<std::string> result) { answer = std::move(result); });
  if (!handled || !answer) answer = fail(command_not_found_text(name));
  dispatch([reply, answer = std::move(*answer)]() mutable { reply(std::move(answer)); });
}

// Takes the lane's jobs in the order they were queued until it is closed.
void run_ordered(const std::shared_ptr<OrderedLane>& lane) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(lane->mutex);
      lane->wake.wait(lock, [&] { return lane->closed || !lane->jobs.empty(); });
      if (lane->closed) return;
      job = std::move(lane->jobs.front());
      lane->jobs.pop_front();
    }
    job();
  }
}

}  // namespace

CommandWorkers::CommandWorkers(CommandHandler handler)
    : handler_(handler), ordered_(std::make_shared<OrderedLane>()) {}

CommandWorkers::~CommandWorkers() {
  const std::lock_guard<std::mutex> lock(ordered_->mutex);
  ordered_->closed = true;
  ordered_->jobs.clear();
  ordered_->wake.notify_all();
}

bool CommandWorkers::submit(std::string_view name, Payload payload, Reply reply) {
  const std::optional<CommandLane> lane = command_lane(name);
  if (!lane) return false;
  auto job = [handler = handler_, name = std::string(name), payload = std::move(payload), reply] {
    serve(handler, name, payload, reply);
  };
  try {
    if (*lane == CommandLane::kBeside) {
      // Detached, like the ordered worker: closing the window must not wait
      // for a command that is still inside `claude`.
      std::thread(std::move(job)).detach();
      return true;
    }
    const std::lock_guard<std::mutex> lock(ordered_->mutex);
    if (!ordered_->worker_started) {
      std::thread([lane = ordered_] { run_ordered(lane); }).detach();
      ordered_->worker_started = true;
    }
    ordered_->jobs.push_back(std::move(job));
    ordered_->wake.notify_one();
  } catch (const std::exception& e) {
    // No thread could be started: the call still gets its one answer.
    reply(fail(std::string(name) + ": cannot start a worker thread: " + e.what()));
  }
  return true;
}

}  // namespace morvane::shell
