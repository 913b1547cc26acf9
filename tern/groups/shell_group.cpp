/*
 * Answers the page's requests to open an address and to start, feed and kill programs. Setup
 * compiles the open pattern and gives the app a ShellState; the handler fetches that state for
 * every command of the group, so setup has to succeed first. Both ways of running a program go
 * through launch_of, which holds the request against the scope before a process starts. The exit
 * event kills the children still in the table.
 */
#include "tern/groups/shell_group.hpp"

#include <limits>
#include <memory>

#include "tern/core/acl/runtime_authority.hpp"
#include "tern/core/args.hpp"
#include "tern/core/context.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/groups/program_scope.hpp"
#include "tern/groups/shell_state.hpp"
#include "tern/groups/uri_launch.hpp"
#include "tern/js/scripts.hpp"

namespace tern::groups {
namespace {

// Both arguments are read before the pattern is asked, so a malformed `with` is reported even for
// an address the pattern would refuse. The responder goes along with the launch, which is answered
// from there.
void open_address(Invoke& invoke, AppHandle& app, const ShellState& state) {
  auto address = required_string(invoke.request, "path");
  if (!address) return invoke.responder.reject(address.error());
  auto with = optional_string(invoke.request, "with");
  if (!with) return invoke.responder.reject(with.error());
  if (!state.open_pattern.allows(*address))
    return invoke.responder.reject("the address is not allowed to be opened: " + *address);
  launch_uri_later(app, invoke.responder, *address, *with);
}

// The page's name for a program only selects a scope entry: what ends up in launch.program is the
// command that allowed_program gives back. With an entry named echo whose cmd is /bin/echo, the
// page asks for echo and /bin/echo runs.
Result<ProgramLaunch> launch_of(const Invoke& invoke, AppHandle& app) {
  const auto& request = invoke.request;
  auto program = required_string(request, "program");
  if (!program) return make_error(program.error());
  ProgramLaunch launch;
  auto args = optional_arg(request, "args");
  if (!args) return make_error(args.error());
  // A lone string is one argument and is not split at spaces: "a b" gives one argument, the list
  // ["a", "b"] gives two. Without `args` the list stays empty.
  if (*args && (*args)->is_string()) {
    launch.args.push_back((*args)->get<std::string>());
  } else if (*args) {
    auto list = required_string_list(request, "args");
    if (!list) return make_error(list.error());
    launch.args = std::move(*list);
  }
  auto options = optional_object(request, "options");
  if (!options) return make_error(options.error());
  const Json& given = **options;
  // Values of another type are passed over without an error: an env of {"A": "1", "B": 2} sets
  // only A.
  if (auto cwd = given.find("cwd"); cwd != given.end() && cwd->is_string()) launch.cwd = cwd->get<std::string>();
  if (auto env = given.find("env"); env != given.end() && env->is_object()) {
    for (const auto& [name, value] : env->items())
      if (value.is_string()) launch.env[name] = value.get<std::string>();
  }

  const auto& authority = app.context().runtime_authority;
  std::vector<const acl::ScopeValue*> allowed;
  // Without a runtime authority the list stays empty, and no program can match an entry.
  if (authority) allowed = authority->command_scope_values(invoke.acl).allow;
  // This has to come after the arguments are read, since an entry may ask for an exact list of
  // them.
  auto command = allowed_program(allowed, *program, launch.args);
  if (!command) return make_error(command.error());
  launch.program = std::move(*command);
  return launch;
}

// A number above the int range gets the same refusal as an unknown pid; 4294967297 would otherwise
// become 1. Zero passes here and is left to the child table.
Result<int> pid_arg(const InvokeRequest& request) {
  auto pid = required_unsigned(request, "pid");
  if (!pid) return make_error(pid.error());
  // Cut down to an int, a number too large would name another child.
  if (*pid > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    return make_error("no child process with pid " + std::to_string(*pid));
  return static_cast<int>(*pid);
}

void execute(Invoke& invoke, AppHandle& app) {
  auto launch = launch_of(invoke, app);
  if (!launch) return invoke.responder.reject(launch.error());
  // The task owns its responder and launch, because the Invoke is only borrowed for the length of
  // this call.
  app.run_task([responder = invoke.responder, launch = std::move(*launch)]() mutable {
    auto output = run_to_end(launch);
    if (!output) return responder.reject(output.error());
    responder.resolve(Json{{"code", output->code ? Json(*output->code) : Json()},
                           {"signal", output->signal ? Json(*output->signal) : Json()},
                           {"stdout", output->stdout_text},
                           {"stderr", output->stderr_text}});
  });
}

// Answers as soon as the child has started, not when it ends. The pid given back is what the page
// passes to stdin_write and kill.
void spawn(Invoke& invoke, AppHandle& app, ShellState& state) {
  auto launch = launch_of(invoke, app);
  if (!launch) return invoke.responder.reject(launch.error());
  auto pid = state.children.spawn(*launch);
  if (!pid) return invoke.responder.reject(pid.error());
  invoke.responder.resolve(*pid);
}

void stdin_write(Invoke& invoke, ShellState& state) {
  auto pid = pid_arg(invoke.request);
  if (!pid) return invoke.responder.reject(pid.error());
  // Read before the child is looked up, so a bad buffer is reported even when the pid names no
  // child.
  auto data = bytes_arg(invoke.request, "buffer", "a string or bytes");
  if (!data) return invoke.responder.reject(data.error());
  auto written = state.children.write_stdin(*pid, *data);
  if (!written) return invoke.responder.reject(written.error());
  invoke.responder.resolve(nullptr);
}

void kill(Invoke& invoke, ShellState& state) {
  auto pid = pid_arg(invoke.request);
  if (!pid) return invoke.responder.reject(pid.error());
  if (!state.children.kill(*pid)) return invoke.responder.reject("no child process with pid " + std::to_string(*pid));
  invoke.responder.resolve(nullptr);
}

}  // namespace

Result<CommandGroup> make_shell_group() {
  CommandGroupBuilder builder("shell");
  builder.init_script(std::string(js::shell_init))
      .setup([](AppHandle& app, const Json& settings) -> Result<void> {
        // A pattern that does not compile ends setup before any state is managed.
        auto pattern = OpenPattern::from_settings(settings);
        if (!pattern) return make_error(pattern.error());
        app.manage(std::make_shared<ShellState>(std::move(*pattern)));
        return {};
      })
      .on_event([](AppHandle& app, const RunEvent& event) {
        if (event.kind != RunEvent::Kind::Exit) return;
        if (auto state = app.state<ShellState>()) state->children.kill_all();
      })
      .handler([](Invoke& invoke, AppHandle& app) {
        const auto& command = invoke.request.command;
        // The names here and the chain below have to agree: its last branch takes whatever is left
        // as kill, so a name added only here would kill a child. For other commands the responder
        // stays untouched.
        if (command != "open" && command != "execute" && command != "spawn" && command != "stdin_write" &&
            command != "kill")
          return false;
        auto state = app.state<ShellState>();
        if (!state) {
          invoke.responder.reject("the shell group was not set up");
        } else if (command == "open") {
          open_address(invoke, app, *state);
        } else if (command == "execute") {
          execute(invoke, app);
        } else if (command == "spawn") {
          spawn(invoke, app, *state);
        } else if (command == "stdin_write") {
          stdin_write(invoke, *state);
        } else {
          kill(invoke, *state);
        }
        // True also after a rejection: it says that the command was this group's, not that it
        // succeeded.
        return true;
      });
  return std::move(builder).build();
}

}  // namespace tern::groups
