#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tern/core/acl/path_scope.hpp"
#include "tern/core/app_handle.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// Whether a command of `group` that `grants` admitted may touch `path`, by the program's
/// permissions and `runtime_scope`: nothing, or the refusal "forbidden path: PATH". A program
/// without permissions admits no path.
Result<void> admit_granted_path(AppHandle& app, const std::vector<const acl::ResolvedCommand*>& grants,
                                std::string_view group, const acl::RuntimeFileScope& runtime_scope,
                                const std::string& path);

}  // namespace tern::groups
