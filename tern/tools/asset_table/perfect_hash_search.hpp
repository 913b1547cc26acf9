#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tern/core/assets/perfect_hash.hpp"

namespace tern::asset_table {

/// A perfect-hash layout: the map key, its displacement pairs, and for each
/// table position the index (into the searched keys) of the key placed there.
struct PerfectHashLayout {
  std::uint64_t key = 0;
  std::vector<assets::DisplacementPair> pairs;
  std::vector<std::size_t> key_at_position;
};

/// Searches a map key and displacement pairs under which every one of `keys`
/// (all distinct) lands on a position of its own. The search is deterministic,
/// so the same keys always give the same table.
PerfectHashLayout search_perfect_hash(std::span<const std::string_view> keys);

}  // namespace tern::asset_table
