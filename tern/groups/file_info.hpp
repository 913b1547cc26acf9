#pragma once

#include <sys/stat.h>

#include "tern/core/json.hpp"

namespace tern::groups {

/// What `stat`, `lstat` and `fstat` answer: the kind, size, times (milliseconds since the epoch,
/// null where the system keeps none) and the Unix fields of one file.
Json file_info_json(const struct stat& info);

}  // namespace tern::groups
