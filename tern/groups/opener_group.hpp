#pragma once

#include "tern/core/command_group.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The `opener` group: opens addresses and files with the system's default handlers and shows
/// a file in its folder.
Result<CommandGroup> make_opener_group();

}  // namespace tern::groups
