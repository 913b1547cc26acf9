/*
 * Assembles the asset table from files in memory: the hash search fixes the order of the entries,
 * each file is compressed into its place, and scripts are also hashed from their plain bytes.
 */
#include "tern/tools/asset_table/build_table.hpp"

#include <string_view>

#include "tern/tools/asset_table/brotli_encode.hpp"
#include "tern/tools/asset_table/csp_hash.hpp"
#include "tern/tools/asset_table/perfect_hash_search.hpp"

namespace tern::asset_table {

AssetTable build_table(const std::vector<AssetFile>& files) {
  std::vector<std::string_view> keys;
  for (const auto& file : files) {
    keys.push_back(file.key);
  }
  auto layout = search_perfect_hash(keys);

  AssetTable table;
  table.map_key = layout.key;
  table.pairs = std::move(layout.pairs);
  // Entries are appended in position order, so entries[p] is the file whose key hashes to p. If
  // key_at_position is {2, 0, 1}, files[2] comes first.
  for (const auto index : layout.key_at_position) {
    table.entries.push_back({files[index].key, brotli_encode(files[index].bytes), files[index].bytes.size()});
  }
  // `files` is sorted by key, so the hashes come out in key order.
  for (const auto& file : files) {
    if (is_script_key(file.key)) {
      table.csp_hashes.push_back({file.key, script_csp_hash(file.bytes)});
    }
  }
  return table;
}

}  // namespace tern::asset_table
