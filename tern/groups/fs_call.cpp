/*
 * Turns the arguments of one request into checked values: paths, flags, modes and lengths. A path
 * goes from the request text through the optional base directory to admission, and callers get
 * back the resolved form, while the unresolved form is kept for messages. Each step returns a
 * `Result`, so the first refusal ends the chain.
 */
#include "tern/groups/fs_call.hpp"

#include <sys/types.h>

#include "tern/core/acl/path_resolution.hpp"
#include "tern/core/args.hpp"
#include "tern/core/base_directory.hpp"
#include "tern/core/context.hpp"
#include "tern/groups/json_args.hpp"
#include "tern/groups/path_admission.hpp"
#include "tern/groups/path_ops.hpp"

namespace tern::groups {

// Callers open the returned string, not their input, since links in `path` may lead elsewhere. A
// path that cannot be resolved gets the "forbidden path" text too.
Result<std::string> FsCall::admit(const std::string& path) const {
  if (auto admitted = admit_granted_path(app, grants, request.group, runtime_scope, path); !admitted)
    return make_error(admitted.error());
  auto resolved = acl::resolve_path(path);
  if (!resolved) return make_error("forbidden path: " + path);
  return *resolved;
}

Result<std::string> FsCall::under_base_directory(const std::string& path, std::optional<std::int64_t> code) const {
  if (!code) return path;
  auto directory = base_directory_from_code(*code);
  if (!directory)
    return make_error(
        invalid_args("options", request.command,
                     "invalid value: integer `" + std::to_string(*code) + "`, expected a base directory code"));
  auto folder = resolve_base_directory(*directory, app.context().config.identifier);
  if (!folder) return make_error("unknown path");
  return join_paths({*folder, path});
}

Result<const Json*> FsCall::options() const { return optional_object(request, "options"); }

Result<bool> FsCall::option_flag(const Json& options, std::string_view key) const {
  auto flag = optional_bool_member(options, key);
  if (!flag) return make_error(invalid_args("options", request.command, flag.error()));
  return flag->value_or(false);
}

Result<mode_t> FsCall::option_mode(const Json& options, mode_t fallback) const {
  auto mode = optional_mode_member(options);
  if (!mode) return make_error(invalid_args("options", request.command, mode.error()));
  return mode->has_value() ? static_cast<mode_t>(**mode) : fallback;
}

Result<std::uint64_t> FsCall::length_arg() const {
  auto given = optional_arg(request, "len");
  if (!given) return make_error(given.error());
  // `given` holds an optional inside a `Result`: the first check is for a failed lookup, this one
  // for an absent argument.
  if (!*given) return std::uint64_t{0};
  // A length becomes a file offset, so it stays within the signed range of one.
  auto length = integer_within<std::uint64_t>(**given, 0, std::numeric_limits<off_t>::max());
  // A wrong type and a number out of range share this wording: `"3"` and `-1` are both refused as
  // not being an unsigned integer.
  if (!length) return make_error(invalid_args("len", request.command, invalid_type(**given, "an unsigned integer")));
  return *length;
}

Result<std::string> FsCall::admitted_path_arg(std::string_view name, std::string_view base_key,
                                              std::string& shown) const {
  auto path = required_string(request, name);
  if (!path) return make_error(path.error());
  auto opts = options();
  if (!opts) return make_error(opts.error());
  std::optional<std::int64_t> code;
  const Json& options = **opts;
  // An explicit null counts as no base directory, just like a missing key.
  if (auto base = options.find(std::string(base_key)); base != options.end() && !base->is_null()) {
    code = integer_within<std::int64_t>(*base);
    if (!code)
      return make_error(invalid_args("options", request.command, integer_refusal(*base, "a base directory code")));
  }
  auto full = under_base_directory(*path, code);
  if (!full) return make_error(full.error());
  // Set before admission, so a caller has the path even when `admit` refuses it; earlier failures
  // leave `shown` untouched.
  shown = *full;
  return admit(*full);
}

Result<std::string> FsCall::admitted_entry_arg(std::string_view name, std::string_view base_key,
                                               std::string& shown) const {
  auto admitted = admitted_path_arg(name, base_key, shown);
  if (!admitted) return admitted;
  const auto entry = basename_of(shown);
  // Such a last component names no entry of its own, so the fully resolved path is the answer.
  if (entry.empty() || entry == "." || entry == "..") return admitted;
  // Only the folder is resolved again: for `link.txt` pointing to `real.txt`, `admitted` ends in
  // `real.txt`, but the answer ends in `link.txt`.
  auto folder = acl::resolve_path(dirname_of(shown));
  if (!folder) return make_error("forbidden path: " + shown);
  return join_paths({*folder, entry});
}

}  // namespace tern::groups
