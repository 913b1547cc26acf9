#pragma once

#include "tern/core/command_group.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The shell's own `path` group: base-directory lookups and lexical path operations.
Result<CommandGroup> make_path_group();

}  // namespace tern::groups
