#pragma once

#include <chrono>

namespace tern::gtk {

/// Runs the main loop until the web engine's helper processes have ended, or until `bound` has
/// passed; answers whether they all ended.
bool wait_for_engine_processes(std::chrono::milliseconds bound);

}  // namespace tern::gtk
