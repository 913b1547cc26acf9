/*
 * Reads process names, states and parents from /proc, and lists the process ids found there.
 */
#include "tern/core/process_status.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tern {

std::optional<ProcessStatus> parse_process_status(std::string_view line) {
  const auto open = line.find('(');
  // The name may contain parentheses, so it ends at the last one: `7 (a) b) S 1` gives name `a)
  // b`, state `S` and parent 1.
  const auto close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  ProcessStatus status;
  status.name = std::string(line.substr(open + 1, close - open - 1));
  std::istringstream rest{std::string(line.substr(close + 1))};
  rest >> status.state >> status.parent;
  if (!rest) return std::nullopt;
  return status;
}

std::optional<ProcessStatus> process_status(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return parse_process_status(line);
}

std::vector<pid_t> process_ids() {
  std::vector<pid_t> ids;
  std::error_code error;
  // If /proc cannot be opened, the error code overload yields an end iterator and the list is
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    pid_t pid = 0;
    const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a number: `self` fails to parse, and `12x` stops before its end.
    if (failed == std::errc() && end == name.data() + name.size()) ids.push_back(pid);
  }
  return ids;
}

}  // namespace tern
