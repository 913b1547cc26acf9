#pragma once

#include <functional>

namespace tern::gtk {

/// Queues `work` to run on the main loop's thread; callable from any thread.
void post_to_main_thread(std::function<void()> work);

}  // namespace tern::gtk
