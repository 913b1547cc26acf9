#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tern/core/assets/asset_provider.hpp"

namespace tern::assets {

/// One file answered to the page: the table key it came from, its decoded
/// bytes and the content type to send with them.
struct ServedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string_view content_type;
};

/// The table key that a request path asks for: query and fragment dropped,
/// percent-decoded, rooted at `/`; the empty path and `/` ask for `/index.html`.
/// None when the escapes or the decoded UTF-8 are invalid.
std::optional<std::string> request_key(std::string_view request_path);

/// The content type of a file, chosen by the extension of its key.
std::string_view content_type_for(std::string_view key) noexcept;

/// The file that a request path names, or none: the caller then answers
/// "not found" and never substitutes another file.
std::optional<ServedAsset> serve(const AssetProvider& provider, std::string_view request_path);

}  // namespace tern::assets
