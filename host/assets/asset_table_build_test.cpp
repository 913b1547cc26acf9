// The build step, checked through a table made from a small folder of awkward
// files: CR LF line ends, an empty file, spaces and UTF-8 in names, subfolders.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/assets/folder_files_test_support.hpp"
#include "tern/core/assets/asset_provider.hpp"
#include "tern/core/assets/perfect_hash.hpp"

namespace keplin::testing {
tern::assets::AssetDescriptor fixture_asset_descriptor();
}  // namespace keplin::testing

namespace keplin {
namespace {

using testing::files_by_key;
using testing::fixture_asset_descriptor;

TEST(AssetTableBuild, EveryFileIsServedUnchanged) {
  const tern::assets::AssetProvider provider{fixture_asset_descriptor()};
  const auto files = files_by_key(KEPLIN_TABLE_FIXTURE);
  ASSERT_TRUE(files.contains("/sub dir/ä b.mjs"));
  ASSERT_TRUE(files.contains("/empty.txt"));
  for (const auto& [key, bytes] : files) {
    EXPECT_EQ(provider.get(key), bytes) << key;
  }
}

TEST(AssetTableBuild, EveryEntryKnowsTheSizeOfItsFile) {
  const auto files = files_by_key(KEPLIN_TABLE_FIXTURE);
  for (const auto& entry : fixture_asset_descriptor().assets.entries) {
    EXPECT_EQ(entry.value.plain_size, files.at(std::string(entry.key)).size()) << entry.key;
  }
}

TEST(AssetTableBuild, EveryKeyHasAPositionOfItsOwn) {
  const auto descriptor = fixture_asset_descriptor();
  const auto& map = descriptor.assets;
  std::set<std::string> keys;
  for (std::uint32_t position = 0; position < map.entries.size(); ++position) {
    const auto key = map.entries[position].key;
    keys.insert(std::string(key));
    EXPECT_EQ(
        tern::assets::perfect_hash_position(map.key, map.pairs, static_cast<std::uint32_t>(map.entries.size()), key),
        position)
        << key;
  }
  std::set<std::string> expected;
  for (const auto& [key, bytes] : files_by_key(KEPLIN_TABLE_FIXTURE)) {
    expected.insert(key);
  }
  EXPECT_EQ(keys, expected);
}

TEST(AssetTableBuild, ScriptsGetHashesOfTheirTextWithLfLineEnds) {
  const auto descriptor = fixture_asset_descriptor();
  // Known answers, taken with an independent SHA-256 and Base64 over the
  // files with CR LF replaced by LF; in key order.
  const std::vector<std::string> expected{
      "'sha256-9Jsz8oSilfOkb39qDGAwXwHhVXqiKo2mKIaRnvFTzlM='",  // /scripts/crlf.js
      "'sha256-kFRKrAbRHhwnl28Y6fIj8+RIC6wWwRL9TopdYhfY5eM='",  // /sub dir/ä b.mjs
  };
  std::vector<std::string> texts;
  for (const auto& hash : descriptor.global_csp_hashes) {
    EXPECT_EQ(hash.kind, tern::assets::CspHashKind::script);
    texts.emplace_back(hash.text);
  }
  EXPECT_EQ(texts, expected);
}

TEST(AssetTableBuild, PerPageMapIsEmptyAndSharesTheKey) {
  const auto descriptor = fixture_asset_descriptor();
  EXPECT_TRUE(descriptor.page_csp_hashes.pairs.empty());
  EXPECT_TRUE(descriptor.page_csp_hashes.entries.empty());
  EXPECT_EQ(descriptor.page_csp_hashes.key, descriptor.assets.key);
}

}  // namespace
}  // namespace keplin
