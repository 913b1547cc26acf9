/*
 * Undoes the program's own variable changes for something it starts, while its own environment
 * stays as it is. Both overloads share one loop and differ only in the GLib calls they hand to it.
 */
#include "tern/groups/started_environment.hpp"

#include "tern/core/own_environment.hpp"

namespace tern::groups {
namespace {

template <typename Set, typename Unset>
void restore(Set set, Unset unset) {
  for (const auto& [name, started_with] : own_variables()) {
    // No value means the variable was unset at the start, which differs from being set to an empty
    // text.
    if (started_with)
      set(name.c_str(), started_with->c_str());
    else
      unset(name.c_str());
  }
}

}  // namespace

void restore_started_environment(GSubprocessLauncher* launcher) {
  restore(
      [launcher](const char* name, const char* value) { g_subprocess_launcher_setenv(launcher, name, value, TRUE); },
      [launcher](const char* name) { g_subprocess_launcher_unsetenv(launcher, name); });
}

void restore_started_environment(GAppLaunchContext* context) {
  restore([context](const char* name, const char* value) { g_app_launch_context_setenv(context, name, value); },
          [context](const char* name) { g_app_launch_context_unsetenv(context, name); });
}

}  // namespace tern::groups
