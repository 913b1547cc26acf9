#pragma once

#include <gio/gio.h>

namespace tern::groups {

// The program sets a few variables for itself and the web engine's processes (see
// `set_own_variable`); a program started for the person, such as their browser, gets the environment
// this program was started with instead, so that a variable meant for its own engine never changes
// how that other program runs.

/// Restores the started-with environment in a launcher, before the launch's own variables are set.
void restore_started_environment(GSubprocessLauncher* launcher);

/// Restores the started-with environment in a context for launching applications.
void restore_started_environment(GAppLaunchContext* context);

}  // namespace tern::groups
