#pragma once

#include <webkit2/webkit2.h>

#include "tern/core/assets/asset_provider.hpp"

namespace tern::gtk {

/// The page's own origin: `app://localhost/`.
inline constexpr const char* asset_scheme = "app";
inline constexpr const char* page_origin = "app://localhost";

/// Serves one request of the page's origin from the embedded assets; unknown paths get a plain 404.
void serve_asset_request(WebKitURISchemeRequest* request, const assets::AssetProvider& provider);

}  // namespace tern::gtk
