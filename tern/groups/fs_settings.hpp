#pragma once

#include <optional>

#include "tern/core/json.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// The settings of the `fs` and `opener` groups: null, or an object with the optional boolean
/// `requireLiteralLeadingDot`. Gives the setting's value, or nullopt where none is given.
Result<std::optional<bool>> parse_require_literal_leading_dot(const Json& settings);

}  // namespace tern::groups
