#pragma once

#include "tern/core/assets/asset_descriptor.hpp"

namespace keplin {

/// The page's files (src/ plus the styling and icon libraries), embedded at build time.
tern::assets::AssetDescriptor asset_descriptor();

}  // namespace keplin
