// Building the application context on a thread of its own, as start-up does.
#pragma once

#include <cstddef>
#include <functional>

#include "app/app_context.h"
#include "base/result.h"

namespace morvane::shell {

// Runs `build` on a new thread with a stack of `stack_bytes`, waits for it
// and hands its context to the caller. The thread is created and joined
// exactly once. Fails with "unable to create thread with 8MiB stack: " and
// the system's error when the thread cannot be created (the text names the
// size start-up asks for), and with the builder's own error otherwise.
[[nodiscard]] Result<app::AppContext> build_context_on_thread(
    const std::function<Result<app::AppContext>()>& build, std::size_t stack_bytes);

}  // namespace morvane::shell
