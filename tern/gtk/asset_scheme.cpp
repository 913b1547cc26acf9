/*
 * Answers the page's asset requests from the provider: a found asset goes out with status 200 and
 * its own content type, anything else as a plain-text 404.
 */
#include "tern/gtk/asset_scheme.hpp"

#include <string_view>

#include "tern/core/assets/asset_serving.hpp"
#include "tern/gtk/scheme_response.hpp"

namespace tern::gtk {

void serve_asset_request(WebKitURISchemeRequest* request, const assets::AssetProvider& provider) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A null path is looked up as an empty one.
  auto asset = assets::serve(provider, path ? path : "");
  if (!asset) {
    constexpr std::string_view not_found = "not found";
    finish_scheme_request(request, 404, "text/plain",
                          {reinterpret_cast<const std::uint8_t*>(not_found.data()), not_found.size()});
    return;
  }
  finish_scheme_request(request, 200, asset->content_type, asset->bytes);
}

}  // namespace tern::gtk
