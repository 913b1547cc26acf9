/*
 * Gathers configuration, package data, icon, permissions, page scripts and the caller's assets
 * into one tern::Context, with most parts built first as locals and then moved in.
 */
#include "host/context/build_context.hpp"

#include "host/context/acl_tables.hpp"
#include "host/context/keplin_config.hpp"
#include "host/icons/default_window_icon.hpp"
#include "tern/js/scripts.hpp"

namespace keplin::context {

tern::Context build_context(tern::assets::AssetDescriptor descriptor) {
  tern::Config config = make_config();
  tern::assets::AssetProvider assets(descriptor);
  tern::PackageInfo package = make_package_info();
  auto authority =
      std::make_unique<tern::acl::RuntimeAuthority>(make_permission_catalogue(), make_resolved_capability());
  auto scripts = tern::js::global_api_scripts();
  // Designated initializers must follow the field order of tern::Context, so reordering its fields
  // means reordering these lines.
  return tern::Context{
      .config = std::move(config),
      .package_info = std::move(package),
      .app_icon = std::nullopt,
      .default_window_icon = keplin::default_window_icon(),
      .runtime_authority = std::move(authority),
      .asset_provider = std::move(assets),
      .global_scripts = {scripts.begin(), scripts.end()},
  };
}

}  // namespace keplin::context
