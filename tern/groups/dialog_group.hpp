#pragma once

#include "tern/core/command_group.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The `dialog` group: the native open and save dialogs and the message box. Every path the
/// user chooses joins the runtime file scope that the `fs` group's setup manages.
Result<CommandGroup> make_dialog_group();

}  // namespace tern::groups
