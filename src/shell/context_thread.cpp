/*
 * Runs the context builder on a new pthread with a chosen stack size and joins it at once. The
 * builder and its result go through a Job on the caller's stack.
 */
#include "shell/context_thread.h"

#include <pthread.h>

#include <optional>

#include "platform/fs.h"

namespace morvane::shell {
namespace {

struct Job {
  const std::function<Result<app::AppContext>()>* build;
  std::optional<Result<app::AppContext>> result;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  job->result.emplace((*job->build)());
  return nullptr;
}

}  // namespace

Result<app::AppContext> build_context_on_thread(
    const std::function<Result<app::AppContext>()>& build, std::size_t stack_bytes) {
  Job job{&build, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  // Creation is skipped when the stack size was refused, so both failures reach the same error
  // return.
  if (error == 0) error = pthread_create(&thread, &attributes, &run_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fail("unable to create thread with 8MiB stack: " + platform::error_text(error));
  }
  // Joining before reading keeps job alive while the thread writes it.
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace morvane::shell
