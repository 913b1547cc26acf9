#include "tern/core/assets/perfect_hash.hpp"

#include "tern/core/assets/siphash.hpp"

namespace tern::assets {

std::optional<std::uint32_t> perfect_hash_position(std::uint64_t map_key, std::span<const DisplacementPair> pairs,
                                                   std::uint32_t entry_count, std::string_view key) noexcept {
  if (pairs.empty() || entry_count == 0) {
    return std::nullopt;
  }
  const auto hash = siphash13_128(0, map_key, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  const auto g = static_cast<std::uint32_t>(hash.first >> 32);
  const auto f1 = static_cast<std::uint32_t>(hash.first);
  const auto f2 = static_cast<std::uint32_t>(hash.second);

  const auto& pair = pairs[g % static_cast<std::uint32_t>(pairs.size())];
  // Unsigned 32-bit arithmetic wraps, which the table's build step relies on.
  const std::uint32_t mixed = pair.d2 + f1 * pair.d1 + f2;
  return mixed % entry_count;
}

}  // namespace tern::assets
