/*
 * Runs request paths through serve() against a small table and checks the key, contents and
 * content type that come back, or that nothing does. SetUp searches for a hash layout at run time,
 * so files can be added to the list without computing constants by hand. Each file contains its
 * own key, which makes a wrong lookup visible in the bytes.
 */
#include "tern/core/assets/asset_serving.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tern/core/assets/brotli_test_support.hpp"

namespace tern::assets {
namespace {

using testing::brotli_compress;

// A table of one-line files whose contents name their keys, laid out by trying
// one displacement pair after another until every key lands on a slot of its own.
class AssetServingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string_view> wanted{"/index.html", "/main.js",  "/styles.css", "/assets/icon.svg",
                                               "/data.json",  "/logo.png", "/notes.txt",  "/mod.mjs",
                                               "/ä ö.html",   "/UPPER.JS"};
    for (std::uint32_t d1 = 0;; ++d1) {
      pairs = {{{d1, 0}}};
      // Starts empty for every attempt. An empty view marks a free slot, so the wanted keys must
      // not be empty.
      std::vector<std::string_view> slots(wanted.size());
      bool clash = false;
      for (const auto key : wanted) {
        auto& slot = slots[*perfect_hash_position(0, pairs, static_cast<std::uint32_t>(wanted.size()), key)];
        // After a clash the loop still runs on and overwrites slots, which is harmless as the
        // attempt is then discarded.
        clash = clash || !slot.empty();
        slot = key;
      }
      if (!clash) {
        // From here on the keys stand in slot order. Streams and entries are built in that same
        // order, because an entry's index must equal the position its key hashes to.
        keys = slots;
        break;
      }
      // Bounds the otherwise endless search; a fatal failure in SetUp also keeps the test body
      // from running.
      ASSERT_LT(d1, 1000000u) << "no layout found";
    }
    for (const auto key : keys) {
      stored.push_back(brotli_compress(key));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      entries.push_back({keys[i], {stored[i], keys[i].size()}});
    }
  }

  // The hash key 0 must be the one used in the search above, or the layout no longer holds.
  AssetProvider provider() const { return AssetProvider{AssetDescriptor{{0, pairs, entries}, {}, {0, {}, {}}}}; }

  std::array<DisplacementPair, 1> pairs{};
  std::vector<std::string_view> keys;
  std::vector<std::vector<std::uint8_t>> stored;
  std::vector<AssetEntry> entries;
};

TEST_F(AssetServingTest, ServesTheFileThatThePathNames) {
  struct Case {
    std::string_view path;
    std::string_view key;
    std::string_view content_type;
  };
  // The cut falls at whichever mark comes first, so /main.js#frag?x loses everything from the #
  // on. An escaped slash decodes to an ordinary one, and /UPPER.JS keeps its case in the key
  // although its extension is matched without regard to case.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},
      {"/?x=1", "/index.html", "text/html"},
      {"/main.js?v=2#top", "/main.js", "text/javascript"},
      {"/main.js#frag?x", "/main.js", "text/javascript"},
      {"/%6Dain.js", "/main.js", "text/javascript"},
      {"/mod.mjs", "/mod.mjs", "text/javascript"},
      {"/UPPER.JS", "/UPPER.JS", "text/javascript"},
      {"/styles.css", "/styles.css", "text/css"},
      {"/assets/icon.svg", "/assets/icon.svg", "image/svg+xml"},
      {"/assets%2Ficon.svg", "/assets/icon.svg", "image/svg+xml"},
      {"/data.json", "/data.json", "application/json"},
      {"/logo.png", "/logo.png", "image/png"},
      {"/notes.txt", "/notes.txt", "application/octet-stream"},
      {"/%C3%A4%20%C3%B6.html", "/ä ö.html", "text/html"},
  };
  const auto assets = provider();
  // A default view has a null data pointer, unlike the empty literal in the first case.
  EXPECT_EQ(serve(assets, std::string_view{}).value().key, "/index.html") << "a path without storage";
  for (const auto& c : cases) {
    const auto served = serve(assets, c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
    EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), c.key) << c.path;
    EXPECT_EQ(served->content_type, c.content_type) << c.path;
  }
}

TEST_F(AssetServingTest, AnswersNothingForPathsOutsideTheTable) {
  const auto assets = provider();
  // The paths fail in two ways. Those with dot segments, a trailing or doubled slash or an unknown
  // name give a key that is not in the table; those with a broken escape, an escaped NUL or bad
  // UTF-8 give no key at all. In /%C3%28.html both escapes are well formed, but the bytes they
  // decode to are not valid UTF-8.
  for (std::string_view path : {
           "/missing.html",
           "/index.html/",
           "/assets/",
           "/assets",
           "/../index.html",
           "/assets/../index.html",
           "/%2e%2e/main.js",
           "//index.html",
           "/main.js%00",
           "/main.j%",
           "/main.j%7",
           "/main%zz.js",
           "/%C3%28.html",
           "/%FF.html",
       }) {
    EXPECT_FALSE(serve(assets, path).has_value()) << path;
  }
}

}  // namespace
}  // namespace tern::assets
