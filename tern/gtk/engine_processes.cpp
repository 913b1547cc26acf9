#include "tern/gtk/engine_processes.hpp"

#include <glib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tern::gtk {
namespace {

struct ProcessStatus {
  std::string name;
  char state = '?';
  pid_t parent = 0;
};

// `/proc/PID/stat` reads "pid (name) state ppid ..."; the name may itself hold spaces and parentheses.
std::optional<ProcessStatus> status_of(const std::filesystem::path& stat_file) {
  std::ifstream in(stat_file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessStatus status;
  status.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  rest >> status.state >> status.parent;
  if (!rest) return std::nullopt;
  return status;
}

// The web engine's helper processes (page, network) that this process started and that still run;
// one that has ended but is not yet reaped counts as ended.
std::vector<pid_t> running_engine_processes() {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.front()))) continue;
    const auto status = status_of(entry.path() / "stat");
    // The engine names its helpers WebKitWebProcess, WebKitNetworkProcess and so on.
    if (!status || status->parent != self || status->state == 'Z' || !status->name.starts_with("WebKit")) continue;
    found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

}  // namespace

bool wait_for_engine_processes(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The engine's teardown may still need the main loop, so it keeps turning while the wait lasts;
  // the tick wakes it to look again.
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ended = false;
  while (!(ended = running_engine_processes().empty()) && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return ended;
}

}  // namespace tern::gtk
