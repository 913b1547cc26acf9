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

/// The parts of a key's hash that place it: `g` picks the displacement pair,
/// which then displaces `f1` and `f2`.
struct PerfectHashKey {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

/// How `key` hashes under `map_key`; the table's build step places keys by the
/// very hash that the lookup computes.
PerfectHashKey perfect_hash_key(std::uint64_t map_key, std::string_view key) noexcept;

/// The position that a key hashed as `hash` takes under `pair` among
/// `entry_count` (non-zero) entries. Unsigned 32-bit arithmetic wraps, which the
/// table's build step relies on.
constexpr std::uint32_t displaced_position(const PerfectHashKey& hash, DisplacementPair pair,
                                           std::uint32_t entry_count) noexcept {
  return (pair.d2 + hash.f1 * pair.d1 + hash.f2) % entry_count;
}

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
