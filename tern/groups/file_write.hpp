#pragma once

#include <string>

#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"
#include "tern/groups/write_options.hpp"

namespace tern::groups {

/// Writes `data` as the whole content of the file at `path`. Unless appending, the new content
/// goes to a temporary file beside the target, is flushed to disk and only then takes the target's
/// name, so that the target holds nothing (when new), its old content or the whole new content at
/// every moment, and a failed write leaves no temporary file in sight; one that a killed write left
/// in sight goes at the next write of the target, where it can be proved ours. Where the folder
/// takes no new entries, an existing file is overwritten in place instead. A file it creates gets
/// `options.mode` (0600 by default); a file it replaces keeps its permissions.
///
/// Failures read "failed to open file at path: SHOWN with error: E" when the target cannot be
/// opened or created, and "failed to write bytes to file at path: SHOWN with error: E" when the
/// content cannot be written; SHOWN is the path as the caller named it.
Result<void> write_whole_file(const std::string& path, std::string_view shown, const Bytes& data,
                              const WriteOptions& options);

}  // namespace tern::groups
