#pragma once

#include "tern/core/assets/asset_descriptor.hpp"
#include "tern/core/context.hpp"

namespace keplin::context {

/// Keplin's application context: configuration, package information, icon, runtime authority,
/// asset provider and the page-side API scripts. Made from constants; reads no file.
tern::Context build_context(tern::assets::AssetDescriptor descriptor);

}  // namespace keplin::context
