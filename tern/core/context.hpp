#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tern/core/acl/runtime_authority.hpp"
#include "tern/core/assets/asset_provider.hpp"
#include "tern/core/config.hpp"
#include "tern/core/icon.hpp"
#include "tern/core/package_info.hpp"

namespace tern {

/// Everything about the program that was settled when it was built; made once at start-up and
/// read by the shell for the life of the process.
struct Context {
  Config config;
  PackageInfo package_info;
  std::optional<std::vector<std::uint8_t>> app_icon;
  Icon default_window_icon;
  std::unique_ptr<acl::RuntimeAuthority> runtime_authority;
  assets::AssetProvider asset_provider;
  /// Run in every document before the page's own scripts, in this order.
  std::vector<std::string_view> global_scripts;
};

}  // namespace tern
