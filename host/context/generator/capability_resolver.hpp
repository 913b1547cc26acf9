#pragma once

#include <nlohmann/json.hpp>

#include "tern/core/acl/permission.hpp"
#include "tern/core/acl/resolved.hpp"

namespace keplin::acl_gen {

// Resolves one capability (windows, web views, contexts and permission entries with optional
// extra scope values) against the catalogue. Throws std::runtime_error naming any identifier that
// names nothing, and any window, web-view or address pattern that does not compile.
tern::acl::ResolvedCapabilitySet resolve_capability(const nlohmann::json& capability,
                                                    const tern::acl::PermissionCatalogue& catalogue);

}  // namespace keplin::acl_gen
