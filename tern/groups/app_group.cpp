#include "tern/groups/app_group.hpp"

#include "tern/core/context.hpp"

namespace tern::groups {

Result<CommandGroup> make_app_group() {
  CommandGroupBuilder builder("app");
  builder.handler([](Invoke& invoke, AppHandle& app) {
    const auto& context = app.context();
    const auto& command = invoke.request.command;
    if (command == "name") {
      invoke.responder.resolve(context.package_info.name);
    } else if (command == "version") {
      invoke.responder.resolve(context.package_info.version.to_string());
    } else if (command == "identifier") {
      invoke.responder.resolve(context.config.identifier);
    } else if (command == "tern_version") {
      invoke.responder.resolve(std::string(tern_version));
    } else if (command == "bundle_type") {
      // The program runs from its build or install folder, never from a bundle format
      // whose kind it could report.
      invoke.responder.resolve(nullptr);
    } else {
      return false;
    }
    return true;
  });
  return std::move(builder).build();
}

}  // namespace tern::groups
