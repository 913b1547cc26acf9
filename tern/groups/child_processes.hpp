#pragma once

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tern/core/glib_ptr.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// How a program is started: its arguments, working folder and extra environment.
struct ProgramLaunch {
  std::string program;
  std::vector<std::string> args;
  std::optional<std::string> cwd;
  std::map<std::string, std::string> env;
};

/// What a finished program left: its exit code or the signal that ended it, and its output.
struct ProgramOutput {
  std::optional<int> code;
  std::optional<int> signal;
  std::string stdout_text;
  std::string stderr_text;
};

/// Runs `launch` to its end and collects its output. Blocks; call it on the task runtime.
Result<ProgramOutput> run_to_end(const ProgramLaunch& launch);

/// The child processes that `spawn` started and that still belong to the page, by process id.
class ChildTable {
 public:
  Result<int> spawn(const ProgramLaunch& launch);
  Result<void> write_stdin(int pid, const Bytes& data);
  /// Takes the child out of the table and kills it; false when no child has that id.
  bool kill(int pid);
  /// Kills every child; the table is empty afterwards.
  void kill_all();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<int, GObjectPtr<GSubprocess>> children_;
};

}  // namespace tern::groups
