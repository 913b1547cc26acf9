#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace tern::gtk {

/// The web engine's helper processes (page, network) that this process started and that still
/// run; one that has ended but is not yet reaped counts as ended.
std::vector<pid_t> running_engine_processes();

/// Runs the main loop until the web engine's helper processes have ended, or until `bound` has
/// passed; answers whether they all ended.
bool wait_for_engine_processes(std::chrono::milliseconds bound);

}  // namespace tern::gtk
