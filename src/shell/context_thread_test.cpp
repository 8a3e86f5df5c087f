/*
 * Tests three things about building the context on a thread. The build runs off the caller's
 * thread with at least the requested stack. The builder's error comes back unchanged. An
 * impossible stack size fails before the builder is ever called.
 */
#include "shell/context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace morvane::shell {
namespace {

TEST(ContextThread, BuildsOnAThreadWithTheRequestedStack) {
  const pthread_t caller = pthread_self();
  std::size_t stack = 0;
  bool other_thread = false;
  auto context = build_context_on_thread(
      [&]() -> Result<app::AppContext> {
        other_thread = !pthread_equal(caller, pthread_self());
        pthread_attr_t attributes;
        // pthread_getattr_np reports the running thread's actual stack size, which may be larger
        // than requested, hence the greater-or-equal check.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        return app::build_context(app::embedded_assets());
      },
      app::CONTEXT_STACK_BYTES);
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->product.version, "0.1.0");
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, app::CONTEXT_STACK_BYTES);
}

TEST(ContextThread, HandsOnTheBuildersFailure) {
  auto context = build_context_on_thread(
      []() -> Result<app::AppContext> { return fail("invalid semantic version `x`"); },
      app::CONTEXT_STACK_BYTES);
  EXPECT_EQ(context.error(), "invalid semantic version `x`");
}

TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
  bool ran = false;
  // A stack larger than the address space cannot be had.
  auto context = build_context_on_thread(
      [&]() -> Result<app::AppContext> {
        ran = true;
        return fail("ran");
      },
      std::size_t{1} << 62);
  ASSERT_FALSE(context);
  EXPECT_TRUE(context.error().starts_with("unable to create thread with 8MiB stack: "))
      << context.error();
  // ran stays false, showing the builder is never called when no thread is created.
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace morvane::shell
