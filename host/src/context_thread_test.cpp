/*
 * Looks at the context thread from inside: the factory records the stack size and name of the
 * thread it runs on, then builds the real context, so one call covers both the thread and the
 * result handed back. The failing case is a death test, because the failure ends the process.
 */
#include "host/src/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "host/assets/keplin_assets.hpp"
#include "host/context/build_context.hpp"

namespace keplin {
namespace {

TEST(ContextThread, BuildsTheContextOnANamedThreadWithAnEightMebibyteStack) {
  std::size_t stack_size = 0;
  // 16 bytes is the smallest buffer pthread_getname_np accepts.
  char name[16] = {};
  ContextFactory factory = [&](tern::assets::AssetDescriptor descriptor) {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    return context::build_context(descriptor);
  };
  tern::Context context = build_context_on_thread(factory, keplin::asset_descriptor());
  EXPECT_GE(stack_size, context_thread_stack_size);
  EXPECT_STREQ(name, "gen-app-context");
  EXPECT_EQ(context.config.product_name, "keplin");
  EXPECT_EQ(context.global_scripts.size(), 5u);
  EXPECT_EQ(context.default_window_icon.size, 4096u);
  EXPECT_FALSE(context.app_icon);
}

TEST(ContextThreadDeathTest, AThrowingFactoryEndsTheProcessWith101) {
  // The return type is spelled out because a body that only throws would deduce void.
  ContextFactory failing = [](tern::assets::AssetDescriptor) -> tern::Context {
    throw std::runtime_error("out of luck");
  };
  EXPECT_EXIT(build_context_on_thread(failing, keplin::asset_descriptor()), testing::ExitedWithCode(101),
              "the generated application context panicked during creation: out of luck");
}

}  // namespace
}  // namespace keplin
