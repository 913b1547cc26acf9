#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tern {

/// A variable set for this process and the engine's processes alone, with the value it had when the
/// process started (nullopt when it was not set).
using OwnVariable = std::pair<std::string, std::optional<std::string>>;

/// Sets `name` to `value` in this process's environment and remembers what it was before, so that
/// programs started for the person get the environment this process was started with. Call it before
/// any thread that reads the environment runs.
void set_own_variable(const char* name, const char* value);

/// Every variable that `set_own_variable` set, in the order it set them.
std::vector<OwnVariable> own_variables();

}  // namespace tern
