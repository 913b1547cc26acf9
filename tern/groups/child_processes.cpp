/*
 * Starts programs through GSubprocess, either running one to its end and collecting its output or
 * keeping it in a table so that it can be written to and killed by process id. Both ways share one
 * start routine, which sets the folder and environment. The table's mutex guards only the map:
 * calls that act on a child run after the lock is released.
 */
#include "tern/groups/child_processes.hpp"

#include <cstdlib>

#include "tern/groups/started_environment.hpp"

namespace tern::groups {
namespace {

GObjectPtr<GSubprocess> start(const ProgramLaunch& launch, GSubprocessFlags flags, std::string& error_text) {
  GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(flags));
  if (launch.cwd) g_subprocess_launcher_set_cwd(launcher.get(), launch.cwd->c_str());
  // The launch's own variables are set after this step and with overwriting on, so they win over a
  // restored variable of the same name.
  restore_started_environment(launcher.get());
  for (const auto& [name, value] : launch.env)
    g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);

  // The arguments go to the program as they are: no shell sees them.
  std::vector<const gchar*> argv{launch.program.c_str()};
  for (const auto& arg : launch.args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  GErrorOut error;
  GObjectPtr<GSubprocess> child(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
  if (!child) error_text = error.message();
  return child;
}

// Child output may be arbitrary bytes, so invalid UTF-8 sequences are replaced before the text is
// returned. Missing or empty output gives an empty string.
std::string text_of(GBytes* bytes) {
  if (bytes == nullptr) return "";
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (data == nullptr || size == 0) return "";
  GCharPtr valid(g_utf8_make_valid(data, static_cast<gssize>(size)));
  return valid.get();
}

}  // namespace

Result<ProgramOutput> run_to_end(const ProgramLaunch& launch) {
  std::string error_text;
  auto child =
      start(launch, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
            error_text);
  if (!child) return make_error(error_text);
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  GErrorOut error;
  // Reads both pipes while waiting for the child. Draining them one after the other could hang
  // once the child filled the pipe not being read.
  const bool finished = g_subprocess_communicate(child.get(), nullptr, nullptr, &out, &err, error.out());
  GBytesPtr out_owner(out);
  GBytesPtr err_owner(err);
  if (!finished) return make_error(error.message());

  ProgramOutput output;
  // GLib allows the exit status to be read only after a normal exit, and the signal number only
  // after death by a signal, so each is asked for first.
  if (g_subprocess_get_if_exited(child.get())) {
    output.code = g_subprocess_get_exit_status(child.get());
  } else if (g_subprocess_get_if_signaled(child.get())) {
    output.signal = g_subprocess_get_term_sig(child.get());
  }
  output.stdout_text = text_of(out);
  output.stderr_text = text_of(err);
  return output;
}

Result<int> ChildTable::spawn(const ProgramLaunch& launch) {
  std::string error_text;
  auto child = start(launch, G_SUBPROCESS_FLAGS_STDIN_PIPE, error_text);
  if (!child) return make_error(error_text);
  const char* id = g_subprocess_get_identifier(child.get());
  const int pid = id ? std::atoi(id) : 0;
  std::lock_guard lock(mutex_);
  children_[pid] = std::move(child);
  return pid;
}

Result<void> ChildTable::write_stdin(int pid, const Bytes& data) {
  GObjectPtr<GSubprocess> child;
  {
    std::lock_guard lock(mutex_);
    auto found = children_.find(pid);
    if (found == children_.end()) return make_error("no child process with pid " + std::to_string(pid));
    // Holds its own reference so that the child object survives a concurrent kill. The write can
    // block on a full pipe, and doing it under the lock would hold up the other table calls.
    child = ref_object(found->second.get());
  }
  GOutputStream* input = g_subprocess_get_stdin_pipe(child.get());
  GErrorOut error;
  if (!g_output_stream_write_all(input, data.data(), data.size(), nullptr, nullptr, error.out()))
    return make_error(error.message());
  return {};
}

bool ChildTable::kill(int pid) {
  GObjectPtr<GSubprocess> child;
  {
    std::lock_guard lock(mutex_);
    auto found = children_.find(pid);
    if (found == children_.end()) return false;
    child = std::move(found->second);
    children_.erase(found);
  }
  g_subprocess_force_exit(child.get());
  return true;
}

void ChildTable::kill_all() {
  std::map<int, GObjectPtr<GSubprocess>> children;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the table in one step under the lock, so a child spawned afterwards goes
    // into the fresh map and is not killed here.
    children.swap(children_);
  }
  for (auto& [pid, child] : children) g_subprocess_force_exit(child.get());
}

std::size_t ChildTable::size() const {
  std::lock_guard lock(mutex_);
  return children_.size();
}

}  // namespace tern::groups
