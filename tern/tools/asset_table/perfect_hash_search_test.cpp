/*
 * Checks the search by its results: each layout is fed back through the lookup function, and two
 * runs on the same keys are compared. The edge cases are no keys and a repeated key. Keys are
 * string views into a separately owned vector, which has to outlive them.
 */
#include "tern/tools/asset_table/perfect_hash_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tern::asset_table {
namespace {

std::vector<std::string> numbered_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) {
    keys.push_back("/assets/file-" + std::to_string(i) + ".js");
  }
  return keys;
}

// Sizes from one pair up to many buckets, where the placement order matters.
TEST(PerfectHashSearch, EveryKeyLandsOnThePositionItWasGiven) {
  // 5, 6 and 7 straddle the step from one pair to two; 2000 keys make 400 pairs.
  for (std::size_t count : {1u, 2u, 5u, 6u, 7u, 100u, 2000u}) {
    const auto owned = numbered_keys(count);
    const std::vector<std::string_view> keys(owned.begin(), owned.end());
    const auto layout = search_perfect_hash(keys);

    ASSERT_EQ(layout.key_at_position.size(), count);
    EXPECT_EQ(layout.pairs.size(), (count + 4) / 5);
    std::vector<bool> seen(count);
    for (std::uint32_t position = 0; position < count; ++position) {
      const auto index = layout.key_at_position[position];
      ASSERT_LT(index, count);
      // With as many positions as keys, no repeat also means that no key was left out.
      EXPECT_FALSE(seen[index]) << "key placed twice";
      seen[index] = true;
      // Recomputes the position from the map key and pairs alone, as a lookup does, so the search
      // and the lookup cannot drift apart unnoticed.
      EXPECT_EQ(assets::perfect_hash_position(layout.key, layout.pairs, static_cast<std::uint32_t>(count), keys[index]),
                position)
          << keys[index];
    }
  }
}

TEST(PerfectHashSearch, SameKeysGiveTheSameTable) {
  const auto owned = numbered_keys(50);
  const std::vector<std::string_view> keys(owned.begin(), owned.end());
  const auto first = search_perfect_hash(keys);
  const auto second = search_perfect_hash(keys);
  EXPECT_EQ(first.key, second.key);
  EXPECT_EQ(first.key_at_position, second.key_at_position);
  // A fatal check, because the loop below indexes both lists by the first one's size.
  ASSERT_EQ(first.pairs.size(), second.pairs.size());
  for (std::size_t i = 0; i < first.pairs.size(); ++i) {
    EXPECT_EQ(first.pairs[i].d1, second.pairs[i].d1);
    EXPECT_EQ(first.pairs[i].d2, second.pairs[i].d2);
  }
}

TEST(PerfectHashSearch, NoKeysGiveAnEmptyMap) {
  const auto layout = search_perfect_hash({});
  EXPECT_TRUE(layout.pairs.empty());
  EXPECT_TRUE(layout.key_at_position.empty());
}

TEST(PerfectHashSearch, DuplicateKeysAreRefused) {
  const std::vector<std::string_view> keys{"/a.js", "/b.js", "/a.js"};
  // Three keys share one bucket, so each map key fails after 3 x 3 = 9 displacement pairs before
  // the search gives up.
  EXPECT_THROW(search_perfect_hash(keys), std::runtime_error);
}

}  // namespace
}  // namespace tern::asset_table
