/*
 * Reads one optional boolean out of a group's settings, refusing settings of the wrong shape
 * instead of treating them as unset.
 */
#include "tern/groups/fs_settings.hpp"

#include "tern/groups/json_args.hpp"

namespace tern::groups {

Result<std::optional<bool>> parse_require_literal_leading_dot(const Json& settings) {
  if (settings.is_null()) return std::optional<bool>{};
  if (!settings.is_object()) return make_error(invalid_type(settings, "struct Config"));
  return optional_bool_member(settings, "requireLiteralLeadingDot");
}

}  // namespace tern::groups
