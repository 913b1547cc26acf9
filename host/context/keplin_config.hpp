#pragma once

#include "tern/core/config.hpp"
#include "tern/core/package_info.hpp"

namespace keplin::context {

/// Keplin's application configuration: its identity, its one window and its bundle.
tern::Config make_config();

/// Keplin's package information, with the version parsed from the configuration's text.
tern::PackageInfo make_package_info();

}  // namespace keplin::context
