#pragma once

#include <string>
#include <string_view>

#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The whole content of the file at `path`, unchanged. Failures read "failed to open file at
/// path: SHOWN with error: E" and "failed to READ_WHAT at path: SHOWN with error: E", where SHOWN
/// is the path as the caller named it.
Result<Bytes> read_whole_file(const std::string& path, std::string_view shown, std::string_view read_what);

}  // namespace tern::groups
