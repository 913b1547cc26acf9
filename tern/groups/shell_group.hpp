#pragma once

#include "tern/core/command_group.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The `shell` group: opens addresses with the system's default handler, checked against the
/// open URL pattern of its `open` setting, and runs the child processes its scope allows.
Result<CommandGroup> make_shell_group();

}  // namespace tern::groups
