/*
 * Refuses a reserved group name by exact match and otherwise moves the group out.
 */
#include "tern/core/command_group.hpp"

namespace tern {

Result<CommandGroup> CommandGroupBuilder::build() {
  if (group_.name == "core" || group_.name == shell_name)
    return make_error("plugin name `" + group_.name + "` is reserved");
  return std::move(group_);
}

}  // namespace tern
