/*
 * Turns a key into a table position: one keyed hash yields three 32-bit parts, the first picks a
 * displacement pair, and that pair combines the other two into the position.
 */
#include "tern/core/assets/perfect_hash.hpp"

#include "tern/core/assets/siphash.hpp"

namespace tern::assets {

PerfectHashKey perfect_hash_key(std::uint64_t map_key, std::string_view key) noexcept {
  const auto hash = siphash13_128(0, map_key, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  return {static_cast<std::uint32_t>(hash.first >> 32), static_cast<std::uint32_t>(hash.first),
          static_cast<std::uint32_t>(hash.second)};
}

std::optional<std::uint32_t> perfect_hash_position(std::uint64_t map_key, std::span<const DisplacementPair> pairs,
                                                   std::uint32_t entry_count, std::string_view key) noexcept {
  // Both counts serve as divisors below, so zero must be turned away first.
  if (pairs.empty() || entry_count == 0) {
    return std::nullopt;
  }
  const auto hash = perfect_hash_key(map_key, key);
  return displaced_position(hash, pairs[hash.g % static_cast<std::uint32_t>(pairs.size())], entry_count);
}

}  // namespace tern::assets
