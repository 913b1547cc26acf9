#include "tern/groups/fs_group.hpp"

#include <sys/stat.h>

#include <memory>

#include "tern/core/acl/path_scope.hpp"
#include "tern/core/args.hpp"
#include "tern/groups/fs_call.hpp"
#include "tern/groups/fs_settings.hpp"

namespace tern::groups {
namespace {

const FsCommandTable& fs_commands() {
  static const FsCommandTable table = [] {
    FsCommandTable commands;
    add_content_commands(commands);
    add_handle_commands(commands);
    add_metadata_commands(commands);
    add_tree_commands(commands);
    return commands;
  }();
  return table;
}

// A dropped file is handed over alone; a dropped folder with everything in it.
void admit_dropped_paths(AppHandle& app, const std::vector<std::string>& paths) {
  auto scope = app.state<acl::RuntimeFileScope>();
  if (!scope) return;
  for (const auto& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      scope->allow_file(path);
    } else {
      scope->allow_directory(path, true);
    }
  }
}

}  // namespace

Result<CommandGroup> make_fs_group() {
  CommandGroupBuilder builder("fs");
  builder
      .setup([](AppHandle& app, const Json& settings) -> Result<void> {
        auto leading_dot = parse_require_literal_leading_dot(settings);
        if (!leading_dot) return make_error(leading_dot.error());
        auto state = std::make_shared<FsState>();
        state->require_literal_leading_dot = *leading_dot;
        app.manage(std::move(state));
        app.manage(std::make_shared<acl::RuntimeFileScope>());
        return {};
      })
      .on_event([](AppHandle& app, const RunEvent& event) {
        if (event.kind == RunEvent::Kind::DragDrop) admit_dropped_paths(app, event.paths);
      })
      .handler([](Invoke& invoke, AppHandle& app) {
        const auto& commands = fs_commands();
        auto command = commands.find(invoke.request.command);
        if (command == commands.end()) return false;
        auto state = app.state<FsState>();
        auto scope = app.state<acl::RuntimeFileScope>();
        if (!state || !scope) {
          invoke.responder.reject("the fs group was not set up");
          return true;
        }
        // Every file-system command runs on the one task worker, in the order the page asked,
        // so that overlapping writes to one file land in that order and the page never waits
        // on the main thread.
        app.run_task([invoke = std::move(invoke), &run = command->second, &app, state, scope]() mutable {
          FsCall call{invoke.request, invoke.acl, app, *state, *scope};
          invoke.responder.respond(run(call));
        });
        return true;
      });
  return std::move(builder).build();
}

}  // namespace tern::groups
