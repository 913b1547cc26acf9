/*
 * Starts the application: registers the command groups and the native handler on a Builder, builds
 * the context on its own thread, then moves both into the GTK application and runs it. A group or
 * application that could not be made ends the process through fatal_stop.
 */
#include "host/src/run.hpp"

#include "host/assets/keplin_assets.hpp"
#include "host/context/build_context.hpp"
#include "host/src/context_thread.hpp"
#include "host/src/greet.hpp"
#include "tern/core/builder.hpp"
#include "tern/core/fatal.hpp"
#include "tern/groups/dialog_group.hpp"
#include "tern/groups/fs_group.hpp"
#include "tern/groups/opener_group.hpp"
#include "tern/groups/shell_group.hpp"
#include "tern/gtk/application.hpp"

namespace keplin {

namespace {

// Unwrapping after the check relies on fatal_stop not returning.
tern::CommandGroup valid_group(tern::Result<tern::CommandGroup> group) {
  if (!group) tern::fatal_stop("valid plugin: " + group.error());
  return std::move(*group);
}

}  // namespace

void run() {
  tern::Builder builder;
  builder.register_group(valid_group(tern::groups::make_opener_group()));
  builder.register_group(valid_group(tern::groups::make_shell_group()));
  builder.register_group(valid_group(tern::groups::make_dialog_group()));
  builder.register_group(valid_group(tern::groups::make_fs_group()));
  builder.native_handler(handle_native_command);

  tern::Context context = build_context_on_thread(keplin::context::build_context, keplin::asset_descriptor());

  // Builder and context are both given up here and must not be used afterwards.
  auto app = tern::gtk::Application::build(std::move(builder), std::move(context));
  if (!app) tern::fatal_stop("error while running the application: " + app.error());
  (*app)->run();
}

}  // namespace keplin
