#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tern/tools/asset_table/perfect_hash_search.hpp"

namespace tern::asset_table {

/// Everything the generated source holds, already laid out in table order.
struct AssetTable {
  struct Entry {
    std::string key;
    std::vector<std::uint8_t> stored;
    std::size_t plain_size = 0;
  };
  struct ScriptHash {
    std::string key;
    std::string text;
  };

  std::uint64_t map_key = 0;
  std::vector<assets::DisplacementPair> pairs;
  std::vector<Entry> entries;          // in table order
  std::vector<ScriptHash> csp_hashes;  // sorted by key
};

/// Writes C++ source that defines `function` (a qualified name such as
/// `app::asset_descriptor`) returning the descriptor of `table`.
void write_table_source(std::ostream& out, const AssetTable& table, std::string_view function);

}  // namespace tern::asset_table
