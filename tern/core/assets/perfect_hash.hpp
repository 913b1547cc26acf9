#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tern::assets {

/// One displacement pair of a perfect-hash map.
struct DisplacementPair {
  std::uint32_t d1;
  std::uint32_t d2;
};

/// One entry of a perfect-hash map: its key and the value stored under it.
template <typename Value>
struct PerfectHashEntry {
  std::string_view key;
  Value value;
};

/// A read-only map whose keys each land on a position of their own; the lists
/// point at constant data that outlives the map.
template <typename Value>
struct PerfectHashMap {
  std::uint64_t key = 0;
  std::span<const DisplacementPair> pairs;
  std::span<const PerfectHashEntry<Value>> entries;
};

/// The position that `key` lands on among `entry_count` entries, or none when
/// there are no pairs or no entries. The position alone proves nothing: the key
/// found there must still be compared.
std::optional<std::uint32_t> perfect_hash_position(std::uint64_t map_key, std::span<const DisplacementPair> pairs,
                                                   std::uint32_t entry_count, std::string_view key) noexcept;

/// The entry stored under `key`, or null; exactly one entry is examined.
template <typename Value>
const PerfectHashEntry<Value>* find(const PerfectHashMap<Value>& map, std::string_view key) noexcept {
  const auto position = perfect_hash_position(map.key, map.pairs, static_cast<std::uint32_t>(map.entries.size()), key);
  if (!position) {
    return nullptr;
  }
  const auto& entry = map.entries[*position];
  return entry.key == key ? &entry : nullptr;
}

}  // namespace tern::assets
