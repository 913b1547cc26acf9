#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tern/core/assets/asset_descriptor.hpp"

namespace tern::assets {

/// Serves the embedded files of one asset table. Holds only constant data, so
/// every operation may run on any thread at any time.
class AssetProvider {
 public:
  explicit AssetProvider(AssetDescriptor descriptor) noexcept : descriptor_(descriptor) {}

  /// The decoded file stored under `key`, decoded afresh on every call; none
  /// when the key is not in the table or its stream does not decode.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  /// Every entry in table order, with its stored (still compressed) bytes and their decoded size.
  std::span<const AssetEntry> iterate() const noexcept { return descriptor_.assets.entries; }

  /// The global content-security hashes, then those of `page_key`, if any.
  std::vector<CspHash> csp_hashes(std::string_view page_key) const;

  const AssetDescriptor& descriptor() const noexcept { return descriptor_; }

 private:
  AssetDescriptor descriptor_;
};

}  // namespace tern::assets
