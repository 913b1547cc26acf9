#pragma once

#include <string>
#include <string_view>

#include "tern/core/invoke.hpp"

namespace keplin {

/// The greeting that `greet` answers for `name`.
std::string greeting(std::string_view name);

/// Keplin's native command handler: answers `greet`, declines every other command untouched.
bool handle_native_command(tern::Invoke& invoke);

}  // namespace keplin
