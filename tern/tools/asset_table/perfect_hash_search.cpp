/*
 * Searches for a minimal perfect hash, which sends n distinct keys to n positions with no gap and
 * no collision. search_perfect_hash draws map keys from a seeded generator and gives each to
 * try_map_key, which groups the keys into buckets and looks for a displacement pair per bucket
 * that moves its keys to free positions. One bucket without such a pair rejects the map key, and
 * the next is drawn. Hashes and positions come from the shared assets functions, so a lookup with
 * the same functions finds the same positions.
 */
#include "tern/tools/asset_table/perfect_hash_search.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>

namespace tern::asset_table {
namespace {

// Keys per displacement pair: fewer pairs make a smaller table and a longer search.
constexpr std::size_t keys_per_pair = 5;
constexpr int max_map_keys = 10000;

// A fixed-seed generator, so that a rebuild from the same files yields the same table.
struct SplitMix64 {
  std::uint64_t state;
  std::uint64_t next() noexcept {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
};

// Places the keys under one map key, biggest bucket first, or gives none when a
// bucket finds no free pair.
std::optional<PerfectHashLayout> try_map_key(std::uint64_t map_key, std::span<const std::string_view> keys) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  // Rounds up: 5 keys give 1 pair, 6 give 2.
  const auto pair_count = static_cast<std::uint32_t>((keys.size() + keys_per_pair - 1) / keys_per_pair);

  std::vector<assets::PerfectHashKey> hashes;
  std::vector<std::vector<std::size_t>> buckets(pair_count);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    hashes.push_back(assets::perfect_hash_key(map_key, keys[i]));
    buckets[hashes.back().g % pair_count].push_back(i);
  }
  std::vector<std::uint32_t> bucket_order(pair_count);
  std::iota(bucket_order.begin(), bucket_order.end(), 0u);
  // Big buckets are hardest to fit, so they go while most positions are free. The stable sort
  // keeps equal sizes in index order, which the repeatable result relies on.
  std::stable_sort(bucket_order.begin(), bucket_order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHashLayout layout{map_key, std::vector<assets::DisplacementPair>(pair_count), {}};
  std::vector<std::optional<std::size_t>> placed(n);
  std::vector<std::uint32_t> positions;

  for (const auto bucket_index : bucket_order) {
    const auto& bucket = buckets[bucket_index];
    bool fitted = bucket.empty();
    for (std::uint32_t d1 = 0; d1 < n && !fitted; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !fitted; ++d2) {
        positions.clear();
        for (const auto i : bucket) {
          const std::uint32_t position = assets::displaced_position(hashes[i], {d1, d2}, n);
          // A position is refused if an earlier bucket holds it or another key of this bucket just
          // took it. `placed` stays untouched until the whole bucket fits, so a failed pair needs
          // no undoing.
          if (placed[position] || std::find(positions.begin(), positions.end(), position) != positions.end()) {
            break;
          }
          positions.push_back(position);
        }
        if (positions.size() == bucket.size()) {
          for (std::size_t k = 0; k < bucket.size(); ++k) {
            placed[positions[k]] = bucket[k];
          }
          layout.pairs[bucket_index] = {d1, d2};
          fitted = true;
        }
      }
    }
    if (!fitted) {
      return std::nullopt;
    }
  }

  for (const auto& index : placed) {
    // Here n keys hold n different positions, so every slot has a value.
    layout.key_at_position.push_back(*index);
  }
  return layout;
}

}  // namespace

PerfectHashLayout search_perfect_hash(std::span<const std::string_view> keys) {
  SplitMix64 random{0x2545f4914f6cdd1dULL};
  if (keys.empty()) {
    return {random.next(), {}, {}};
  }
  for (int attempt = 0; attempt < max_map_keys; ++attempt) {
    if (auto layout = try_map_key(random.next(), keys)) {
      return *std::move(layout);
    }
  }
  // Equal keys share bucket and position under every map key, so duplicates use up all attempts
  // and end here.
  throw std::runtime_error("no perfect hash found; are two keys the same?");
}

}  // namespace tern::asset_table
