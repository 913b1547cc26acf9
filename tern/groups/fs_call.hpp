#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tern/core/app_handle.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"
#include "tern/groups/fs_state.hpp"

namespace tern::acl {
class RuntimeFileScope;
}

namespace tern::groups {

/// One `fs` command as its implementation sees it: the request, the grants that admitted it and
/// the group's state. Runs on the task runtime.
struct FsCall {
  const InvokeRequest& request;
  const std::vector<const acl::ResolvedCommand*>& grants;
  AppHandle& app;
  FsState& state;
  const acl::RuntimeFileScope& runtime_scope;

  /// The path that the system would really touch for `path`, or "forbidden path: PATH" when no
  /// scope of the request admits it.
  Result<std::string> admit(const std::string& path) const;

  /// The required text argument `name`, placed under the base directory that the code
  /// `options[base_key]` names (when present) and admitted. `shown` receives the path as the
  /// page gave it, for error texts.
  Result<std::string> admitted_path_arg(std::string_view name, std::string_view base_key, std::string& shown) const;

  /// Like `admitted_path_arg`, for commands that act on a directory entry itself (remove, rename,
  /// lstat): the answer has the folders resolved but keeps the last component as written, so a
  /// symbolic link is touched, not what it points to.
  Result<std::string> admitted_entry_arg(std::string_view name, std::string_view base_key, std::string& shown) const;

  /// `path` below the base directory with the given code.
  Result<std::string> under_base_directory(const std::string& path, std::optional<std::int64_t> code) const;

  /// The argument `options` as an object (empty when absent).
  Result<const Json*> options() const;

  /// The boolean `key` of `options`, false when absent.
  Result<bool> option_flag(const Json& options, std::string_view key) const;

  /// The permission bits `mode` of `options`, `fallback` when absent.
  Result<mode_t> option_mode(const Json& options, mode_t fallback) const;

  /// The optional argument `len`, a length in bytes; 0 when absent.
  Result<std::uint64_t> length_arg() const;
};

using FsCommand = std::function<InvokeResponse(FsCall&)>;
using FsCommandTable = std::map<std::string, FsCommand, std::less<>>;

inline InvokeResponse fail(std::string message) { return InvokeError{std::move(message)}; }

void add_content_commands(FsCommandTable& table);
void add_handle_commands(FsCommandTable& table);
void add_metadata_commands(FsCommandTable& table);
void add_tree_commands(FsCommandTable& table);

}  // namespace tern::groups
