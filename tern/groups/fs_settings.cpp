#include "tern/groups/fs_settings.hpp"

#include "tern/groups/json_args.hpp"

namespace tern::groups {

Result<std::optional<bool>> parse_require_literal_leading_dot(const Json& settings) {
  if (settings.is_null()) return std::optional<bool>{};
  if (!settings.is_object()) return make_error(invalid_type(settings, "struct Config"));
  auto value = settings.find("requireLiteralLeadingDot");
  if (value == settings.end() || value->is_null()) return std::optional<bool>{};
  if (!value->is_boolean()) return make_error("`requireLiteralLeadingDot`: " + invalid_type(*value, "a boolean"));
  return std::optional<bool>{value->get<bool>()};
}

}  // namespace tern::groups
