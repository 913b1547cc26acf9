#pragma once

#include "tern/core/command_group.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The `fs` group: file-system commands, each path admitted by the request's scopes, the
/// group's global scope and the runtime file scope. Its setup step manages the
/// `acl::RuntimeFileScope` that the dialog group and dropped files add to.
Result<CommandGroup> make_fs_group();

}  // namespace tern::groups
