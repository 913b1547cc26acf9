#pragma once

#include <string_view>

#include "tern/core/command_group.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The version of the shell itself, which `tern_version` answers.
inline constexpr std::string_view tern_version = "1.0.0";

/// The shell's own `app` group: what the program says about itself.
Result<CommandGroup> make_app_group();

}  // namespace tern::groups
