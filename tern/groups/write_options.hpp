#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tern/core/json.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// Permission bits of a file that a command creates without being told any: its owner's alone.
inline constexpr std::uint32_t kPrivateFileMode = 0600;

/// How a whole-file write opens its target. The defaults replace the file, creating it when it
/// is missing.
struct WriteOptions {
  bool append = false;
  bool create = true;
  bool create_new = false;
  /// Permission bits for a file that the write creates; 0600 when absent, since the program's
  /// files hold the user's passwords.
  std::optional<std::uint32_t> mode;
  std::optional<std::int64_t> base_dir;
};

/// From the page's options object (`append`, `create`, `createNew`, `mode`, `baseDir`); the
/// error names the offending key.
Result<WriteOptions> parse_write_options(const Json& options);

/// From the `options` request header: absent, `undefined` and `null` give the defaults,
/// anything else must be a JSON object.
Result<WriteOptions> parse_write_options_header(std::optional<std::string_view> header);

}  // namespace tern::groups
