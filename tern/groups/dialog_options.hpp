#pragma once

#include <string>

#include "tern/core/invoke.hpp"
#include "tern/core/native_dialogs.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The argument `options` of `dialog|open` and `dialog|save`: `title`, `filters` (each with
/// `name` and `extensions`), `defaultPath`, `multiple` and `directory`; absent keys keep the
/// defaults. Errors read in the shell's argument error form.
Result<FileDialogOptions> file_dialog_options(const InvokeRequest& request);

/// A name chosen without an extension gets the first extension of the first filter, as the
/// dialog's default type; a name that has one, and a filter list without a plain extension,
/// leave it as chosen.
std::string with_default_extension(const std::string& path, const FileDialogOptions& options);

}  // namespace tern::groups
