#pragma once

#include "tern/core/acl/permission.hpp"
#include "tern/core/acl/resolved.hpp"

namespace keplin::context {

// Every permission that the shell and the command groups declare, made from constants.
tern::acl::PermissionCatalogue make_permission_catalogue();

// The capability of the window `main`, resolved against the catalogue when the program was built.
tern::acl::ResolvedCapabilitySet make_resolved_capability();

}  // namespace keplin::context
