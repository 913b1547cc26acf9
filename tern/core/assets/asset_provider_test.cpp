/*
 * Tests the asset provider on a small table whose streams are compressed at run time but whose
 * hash layout is fixed by constants. The fixture owns the texts, streams and entries, and the
 * providers it builds only point at them, so they are usable just as long as the fixture lives.
 */
#include "tern/core/assets/asset_provider.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tern/core/assets/brotli_test_support.hpp"

namespace tern::assets {
namespace {

using testing::brotli_compress;

// This key and the pairs below fit the fixture's key list in its exact order. Changing, adding or
// moving a file needs a new layout, or lookups will miss.
constexpr std::uint64_t kTableKey = 0xb33780d1db3dcb27ULL;
constexpr std::array<DisplacementPair, 2> kTablePairs{{{1, 0}, {1, 4}}};

constexpr std::array<CspHash, 2> kGlobalHashes{{
    {CspHashKind::script, "'sha256-first'"},
    {CspHashKind::script, "'sha256-second'"},
}};

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A seven-file table laid out on the positions its keys land on; the stream of
// /styles.css is cut short.
class AssetProviderTest : public ::testing::Test {
 protected:
  // Tests address files by index: 3 is /styles.css and 6 is /main.js.
  static constexpr std::array<std::string_view, 7> keys{
      "/index.html",          "/lucide-offline.js", "/assets/logo.svg", "/styles.css", "/assets/javascript.svg",
      "/tailwind-offline.js", "/main.js",
  };

  AssetProviderTest() {
    for (const auto key : keys) {
      // The key in the text shows which file was served, and the line break would reveal any
      // newline conversion.
      contents.push_back("contents of " + std::string(key) + "\r\n" + std::string(5000, '.'));
      stored.push_back(brotli_compress(contents.back()));
    }
    // Shortened before the entries are built, so that the span takes the cut length while the
    // decoded size still states the full one.
    stored[3].resize(stored[3].size() / 2);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      entries.push_back({keys[i], {stored[i], contents[i].size()}});
    }
  }

  // The default page table has no pairs and no entries, so page lookups in it find nothing.
  AssetProvider provider(PageCspMap pages = {kTableKey, {}, {}}) const {
    return AssetProvider{AssetDescriptor{{kTableKey, kTablePairs, entries}, kGlobalHashes, pages}};
  }

  std::vector<std::string> contents;
  std::vector<std::vector<std::uint8_t>> stored;
  std::vector<AssetEntry> entries;
};

TEST_F(AssetProviderTest, GetDecodesTheFileAfreshIntoSeparateBuffers) {
  const auto assets = provider();
  auto first = assets.get("/main.js");
  auto second = assets.get("/main.js");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, bytes_of(contents[6]));
  EXPECT_EQ(*first, *second);
  // Equal contents in different buffers: a shared or cached buffer would fail here, and the write
  // below would then show up in the next call.
  EXPECT_NE(first->data(), second->data());
  (*first)[0] = 'X';  // the caller owns its copy
  EXPECT_EQ(assets.get("/main.js"), bytes_of(contents[6]));
}

TEST_F(AssetProviderTest, GetAnswersNoneForWhatItCannotServe) {
  const auto assets = provider();
  EXPECT_EQ(assets.get("/missing.js"), std::nullopt);
  // Without its slash the key still hashes to an occupied slot, so only comparing it with the
  // stored key turns it away.
  EXPECT_EQ(assets.get("main.js"), std::nullopt) << "lands on /index.html's slot";
  EXPECT_EQ(assets.get("/styles.css"), std::nullopt) << "stream cut short";
}

TEST_F(AssetProviderTest, IterateYieldsStoredStreamsInTableOrder) {
  // The temporary provider is gone after this line, but the span points at the fixture's entries
  // and stays valid.
  const auto all = provider().iterate();
  ASSERT_EQ(all.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(all[i].key, keys[i]);
    EXPECT_TRUE(std::equal(all[i].value.bytes.begin(), all[i].value.bytes.end(), stored[i].begin(), stored[i].end()));
  }
}

TEST_F(AssetProviderTest, CspHashesAreTheGlobalOnesThenThePagesOwn) {
  const std::array<CspHash, 1> page_hashes{{{CspHashKind::style, "'sha256-page'"}}};
  // A table with one slot sends every key to it, so /other.html below reaches this entry too and
  // must be told apart by its key. The entry views page_hashes, which has to outlive the provider.
  const std::array<PerfectHashEntry<std::span<const CspHash>>, 1> page_entries{{{"/index.html", page_hashes}}};
  const std::array<DisplacementPair, 1> one_pair{{{0, 0}}};

  const auto texts = [](const std::vector<CspHash>& hashes) {
    std::vector<std::string_view> out;
    for (const auto& hash : hashes) {
      out.push_back(hash.text);
    }
    return out;
  };
  using Texts = std::vector<std::string_view>;

  EXPECT_EQ(texts(provider().csp_hashes("/index.html")), (Texts{"'sha256-first'", "'sha256-second'"}));

  const auto with_page = provider({kTableKey, one_pair, page_entries});
  const auto hashes = with_page.csp_hashes("/index.html");
  EXPECT_EQ(texts(hashes), (Texts{"'sha256-first'", "'sha256-second'", "'sha256-page'"}));
  EXPECT_EQ(hashes.back().kind, CspHashKind::style);
  EXPECT_EQ(texts(with_page.csp_hashes("/other.html")), (Texts{"'sha256-first'", "'sha256-second'"}));
}

}  // namespace
}  // namespace tern::assets
