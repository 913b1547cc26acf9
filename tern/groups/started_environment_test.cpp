/*
 * Checks that started programs see the variables as the person had set them, not as Keplin changed
 * them for itself. The cases are prepared in the real process environment, then read back through
 * a shell child and through a GLib launch context.
 */
#include "tern/groups/started_environment.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tern/core/glib_ptr.hpp"
#include "tern/core/own_environment.hpp"
#include "tern/groups/child_processes.hpp"

namespace tern::groups {
namespace {

struct Case {
  const char* name;
  const char* started_with;  // what the person set before Keplin started; null when unset
  bool keplin_sets;          // whether Keplin then sets the variable for itself
  const char* child_sees;    // null when the child must not see the variable
};

// Each case uses a variable of its own: the table of variables Keplin set lives for the process.
const Case cases[] = {
    {"KEPLIN_TEST_SET_BY_KEPLIN", nullptr, true, nullptr},
    {"KEPLIN_TEST_SET_BY_PERSON", "person", false, "person"},
    {"KEPLIN_TEST_OVERRIDDEN_BY_KEPLIN", "0", true, "0"},
};

// The person's value has to be in place before set_own_variable runs, since that call records what
// it finds.
void prepare(const Case& c) {
  if (c.started_with)
    g_setenv(c.name, c.started_with, TRUE);
  else
    g_unsetenv(c.name);
  if (c.keplin_sets) set_own_variable(c.name, "keplin");
  const char* value = g_getenv(c.name);
  // ASSERT_STREQ takes two null pointers as equal, which covers a variable left unset.
  ASSERT_STREQ(value, c.keplin_sets ? "keplin" : c.started_with) << c.name;
}

TEST(StartedEnvironment, ProgramsGetTheEnvironmentKeplinWasStartedWith) {
  for (const auto& c : cases) prepare(c);
  for (const auto& c : cases) {
    // The form ${NAME-unset} prints the word only for a variable that is not set; an empty one
    // would print nothing.
    const std::string script = std::string("printf %s \"${") + c.name + "-unset}\"";
    auto output = run_to_end({"/bin/sh", {"-c", script}, std::nullopt, {}});
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->stdout_text, c.child_sees ? c.child_sees : "unset") << c.name;
  }
}

TEST(StartedEnvironment, ApplicationsGetTheEnvironmentKeplinWasStartedWith) {
  // Preparing again in the same process agrees with what was recorded before, as each case starts
  // from the same value.
  for (const auto& c : cases) prepare(c);
  GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
  restore_started_environment(context.get());
  char** environment = g_app_launch_context_get_environment(context.get());
  for (const auto& c : cases) EXPECT_STREQ(g_environ_getenv(environment, c.name), c.child_sees) << c.name;
  g_strfreev(environment);
}

// The person had no such variable, so restoring removes it; the page's value survives only because
// the launch's variables are applied afterwards.
TEST(StartedEnvironment, TheLaunchOwnVariablesStillWin) {
  g_unsetenv("KEPLIN_TEST_ASKED_FOR");
  set_own_variable("KEPLIN_TEST_ASKED_FOR", "keplin");
  auto output = run_to_end(
      {"/bin/sh", {"-c", "printf %s \"$KEPLIN_TEST_ASKED_FOR\""}, std::nullopt, {{"KEPLIN_TEST_ASKED_FOR", "page"}}});
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(output->stdout_text, "page");
}

// Were the second call to record what it finds, "first" would pass for the person's value.
TEST(StartedEnvironment, SettingTwiceKeepsTheFirstValue) {
  g_setenv("KEPLIN_TEST_SET_TWICE", "person", TRUE);
  set_own_variable("KEPLIN_TEST_SET_TWICE", "first");
  set_own_variable("KEPLIN_TEST_SET_TWICE", "second");
  GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
  restore_started_environment(context.get());
  char** environment = g_app_launch_context_get_environment(context.get());
  EXPECT_STREQ(g_environ_getenv(environment, "KEPLIN_TEST_SET_TWICE"), "person");
  // Restoring changes the context alone; the process keeps its latest value.
  EXPECT_STREQ(g_getenv("KEPLIN_TEST_SET_TWICE"), "second");
  g_strfreev(environment);
}

}  // namespace
}  // namespace tern::groups
