#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tern {

/// What /proc/PID/stat says of a process that matters for finding its children and their end.
struct ProcessStatus {
  std::string name;
  char state = '?';  // 'Z' once it has ended and waits to be reaped
  pid_t parent = 0;
};

/// One line of /proc/PID/stat: "pid (name) state ppid ..."; the name may itself hold spaces and
/// parentheses. None when the line is not of that form.
std::optional<ProcessStatus> parse_process_status(std::string_view line);

/// The status of process `pid`; none when it is gone or unreadable.
std::optional<ProcessStatus> process_status(pid_t pid);

/// The ids of every process that /proc lists now.
std::vector<pid_t> process_ids();

}  // namespace tern
