#pragma once

#include <string>

#include "tern/core/acl/permission.hpp"
#include "tern/core/acl/resolved.hpp"

namespace keplin::acl_gen {

// C++ source that makes the catalogue by straight-line insertions.
std::string catalogue_source(const tern::acl::PermissionCatalogue& catalogue);

// C++ source that makes the resolved tables.
std::string capability_source(const tern::acl::ResolvedCapabilitySet& capability);

}  // namespace keplin::acl_gen
