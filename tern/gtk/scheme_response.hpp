#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tern::gtk {

/// Answers a custom-scheme request with a full response: status, content type, headers, body.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                           std::span<const std::uint8_t> body,
                           const std::vector<std::pair<std::string, std::string>>& headers = {});

}  // namespace tern::gtk
