#include "tern/gtk/engine_processes.hpp"

#include <glib.h>
#include <unistd.h>

#include "tern/core/process_status.hpp"

namespace tern::gtk {
namespace {

// Whether a helper process of the web engine (page, network) that this process started still runs;
// one that has ended but is not yet reaped counts as ended.
bool engine_processes_running() {
  const pid_t self = getpid();
  for (const pid_t pid : process_ids()) {
    const auto status = process_status(pid);
    // The engine names its helpers WebKitWebProcess, WebKitNetworkProcess and so on.
    if (status && status->parent == self && status->state != 'Z' && status->name.starts_with("WebKit")) return true;
  }
  return false;
}

}  // namespace

bool wait_for_engine_processes(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The engine's teardown may still need the main loop, so it keeps turning while the wait lasts;
  // the tick wakes it to look again.
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ended = false;
  while (!(ended = !engine_processes_running()) && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return ended;
}

}  // namespace tern::gtk
