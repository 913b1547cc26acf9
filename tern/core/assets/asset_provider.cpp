/*
 * Looks up keys in the constant tables of the descriptor and hands back owned containers: files
 * decoded from their stored streams, and hash lists joined from global and page entries. The hash
 * texts remain views into the table's data.
 */
#include "tern/core/assets/asset_provider.hpp"

#include "tern/core/assets/brotli_stream.hpp"

namespace tern::assets {

std::optional<std::vector<std::uint8_t>> AssetProvider::get(std::string_view key) const {
  const auto* entry = find(descriptor_.assets, key);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return decode_brotli_stream(entry->value.bytes, entry->value.plain_size);
}

std::vector<CspHash> AssetProvider::csp_hashes(std::string_view page_key) const {
  std::vector<CspHash> hashes(descriptor_.global_csp_hashes.begin(), descriptor_.global_csp_hashes.end());
  if (const auto* page = find(descriptor_.page_csp_hashes, page_key)) {
    hashes.insert(hashes.end(), page->value.begin(), page->value.end());
  }
  return hashes;
}

}  // namespace tern::assets
