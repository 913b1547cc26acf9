#pragma once

#include "tern/groups/child_processes.hpp"
#include "tern/groups/open_pattern.hpp"

namespace tern::groups {

/// What the `shell` group keeps for the life of the program.
struct ShellState {
  explicit ShellState(OpenPattern pattern) : open_pattern(std::move(pattern)) {}
  OpenPattern open_pattern;
  ChildTable children;
};

}  // namespace tern::groups
