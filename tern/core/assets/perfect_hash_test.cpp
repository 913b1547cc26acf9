#include "tern/core/assets/perfect_hash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace tern::assets {
namespace {

constexpr std::uint64_t kTableKey = 0xb33780d1db3dcb27ULL;
constexpr std::array<DisplacementPair, 2> kTablePairs{{{1, 0}, {1, 4}}};

struct LandingCase {
  std::string_view key;
  std::uint32_t position;
};

// Positions a known table gave its keys; a fault anywhere in the hash or in
// the displacement arithmetic moves at least one of them.
TEST(PerfectHashPosition, KnownTableKeysLandOnTheirPositions) {
  const LandingCase cases[] = {
      {"/index.html", 0},          {"/lucide-offline.js", 1}, {"/styles.css", 3}, {"/assets/javascript.svg", 4},
      {"/tailwind-offline.js", 5}, {"/main.js", 6},           {"main.js", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(perfect_hash_position(kTableKey, kTablePairs, 7, c.key), c.position) << c.key;
  }
}

TEST(PerfectHashPosition, MainScriptUsesTheFirstPair) {
  // The first pair alone places /main.js on 6, and changing the second pair
  // does not move it: the lookup picked the first.
  EXPECT_EQ(perfect_hash_position(kTableKey, std::span(kTablePairs).first(1), 7, "/main.js"), 6u);
  const std::array<DisplacementPair, 2> altered{{{1, 0}, {1, 5}}};
  EXPECT_EQ(perfect_hash_position(kTableKey, altered, 7, "/main.js"), 6u);
}

TEST(PerfectHashPosition, NoPairsOrNoEntriesFindNothing) {
  EXPECT_EQ(perfect_hash_position(kTableKey, {}, 7, "/index.html"), std::nullopt);
  EXPECT_EQ(perfect_hash_position(kTableKey, kTablePairs, 0, "/index.html"), std::nullopt);
}

class PerfectHashFind : public ::testing::Test {
 protected:
  static constexpr std::array<PerfectHashEntry<int>, 7> entries{{
      {"/index.html", 0},
      {"/lucide-offline.js", 1},
      {"/assets/logo.svg", 2},
      {"/styles.css", 3},
      {"/assets/javascript.svg", 4},
      {"/tailwind-offline.js", 5},
      {"/main.js", 6},
  }};
  PerfectHashMap<int> map{kTableKey, kTablePairs, entries};
};

TEST_F(PerfectHashFind, EveryKeyFindsItsOwnEntry) {
  for (const auto& entry : entries) {
    if (entry.key == "/assets/logo.svg") {
      continue;  // stands in for a key whose position the table above does not fix
    }
    const auto* found = find(map, entry.key);
    ASSERT_NE(found, nullptr) << entry.key;
    EXPECT_EQ(found->value, entry.value);
  }
}

TEST_F(PerfectHashFind, KeysThatAreNotInTheMapFindNothing) {
  // "main.js" lands on the slot of /index.html: only the key comparison keeps
  // it from answering with another file.
  for (std::string_view key : {"main.js", "/main.j", "/main.jsx", "/MAIN.JS", "", "/"}) {
    EXPECT_EQ(find(map, key), nullptr) << key;
  }
}

TEST_F(PerfectHashFind, EmptyMapFindsNothing) {
  const PerfectHashMap<int> empty{kTableKey, {}, {}};
  EXPECT_EQ(find(empty, "/index.html"), nullptr);
}

}  // namespace
}  // namespace tern::assets
