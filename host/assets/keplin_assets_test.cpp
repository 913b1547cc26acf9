// The page as the program embeds it, compared with the staged files it was made from.
#include "host/assets/keplin_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/folder_files_test_support.hpp"
#include "tern/core/assets/asset_provider.hpp"
#include "tern/core/assets/asset_serving.hpp"

namespace keplin {
namespace {

using testing::files_by_key;
using testing::read_bytes;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Each test gets a fresh provider over the embedded table and a fresh reading of the staged files,
// so no test sees another's changes.
class KeplinAssetsTest : public ::testing::Test {
 protected:
  tern::assets::AssetProvider provider{asset_descriptor()};
  std::map<std::string, std::vector<std::uint8_t>> staged = files_by_key(KEPLIN_PAGE_STAGING);
};

TEST_F(KeplinAssetsTest, HoldsThePageAndItsLibraries) {
  // Checked first, because two empty lists would also pass the comparison below.
  for (const auto* key : {"/index.html", "/main.js", "/tailwind-offline.js", "/lucide-offline.js"}) {
    EXPECT_TRUE(staged.contains(key)) << key;
  }
  std::vector<std::string> keys;
  for (const auto& entry : provider.iterate()) {
    keys.emplace_back(entry.key);
  }
  // The table has an order of its own, while the keys of the staged map come out sorted already.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> staged_keys;
  for (const auto& [key, bytes] : staged) {
    staged_keys.push_back(key);
  }
  EXPECT_EQ(keys, staged_keys);
}

TEST_F(KeplinAssetsTest, GetGivesEveryStagedFileUnchanged) {
  for (const auto& [key, bytes] : staged) {
    // An empty optional equals no vector, so a key missing from the table fails here too, even for
    // an empty file.
    EXPECT_EQ(provider.get(key), bytes) << key;
  }
}

TEST_F(KeplinAssetsTest, EveryCallDecodesIntoItsOwnBuffer) {
  auto first = provider.get("/main.js");
  auto second = provider.get("/main.js");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  // Both results are alive at this point, so different addresses mean separate buffers.
  EXPECT_NE(first->data(), second->data());
}

TEST_F(KeplinAssetsTest, LibrariesAreTheLockedPackagesUnchanged) {
  EXPECT_EQ(provider.get("/lucide-offline.js"), read_bytes(KEPLIN_LUCIDE_PACKAGE_SCRIPT));
}

TEST_F(KeplinAssetsTest, BuildSettingsAreFilledIn) {
  const auto script = text_of(staged.at("/main.js"));
  const auto markup = text_of(staged.at("/index.html"));
  for (const auto& text : {script, markup}) {
    // A placeholder that the build left in place would still carry this prefix.
    EXPECT_EQ(text.find("@KEPLIN_"), std::string::npos);
  }
  EXPECT_NE(script.find(KEPLIN_OBFUSCATION_KEY_SETTING), std::string::npos);
  EXPECT_NE(markup.find(KEPLIN_DONATION_URL_SETTING), std::string::npos);
}

TEST_F(KeplinAssetsTest, KeysOutsideTheTableAreNone) {
  // Every position of the table is taken, so each of these lands on some
  // other file's slot and only the key comparison turns it away.
  for (std::string_view key : {"main.js", "/absent.js", "/MAIN.JS", "/main.js/", ""}) {
    EXPECT_EQ(provider.get(key), std::nullopt) << key;
  }
}

TEST_F(KeplinAssetsTest, StreamCutShortIsNone) {
  auto descriptor = asset_descriptor();
  // The entries are copied so that they can be changed. The descriptor then only refers to this
  // vector, which must outlive the provider made from it.
  std::vector<tern::assets::AssetEntry> entries(descriptor.assets.entries.begin(), descriptor.assets.entries.end());
  for (auto& entry : entries) {
    // Shortens the view by its last byte and leaves the embedded data alone: a stream of 100 bytes
    // is offered as 99, which the decoder must not take for a whole file.
    entry.value.bytes = entry.value.bytes.first(entry.value.bytes.size() - 1);
  }
  descriptor.assets.entries = entries;
  const tern::assets::AssetProvider cut{descriptor};
  for (const auto& [key, bytes] : staged) {
    EXPECT_EQ(cut.get(key), std::nullopt) << key;
  }
}

TEST_F(KeplinAssetsTest, PageCspHashesAreTheGlobalScriptHashes) {
  const auto hashes = provider.csp_hashes("/index.html");
  // One hash is expected for each staged script, so the count comes from the file names and not
  // from the table under test.
  const auto scripts = std::count_if(staged.begin(), staged.end(), [](const auto& file) {
    return file.first.ends_with(".js") || file.first.ends_with(".mjs");
  });
  ASSERT_EQ(hashes.size(), static_cast<std::size_t>(scripts));
  // Equal sizes mean that the page adds no hashes of its own, and make the shared index below
  // valid.
  ASSERT_EQ(hashes.size(), provider.descriptor().global_csp_hashes.size());
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    EXPECT_EQ(hashes[i].text, provider.descriptor().global_csp_hashes[i].text);
    // The opening quote and sha256- take 8 characters, the Base64 of a 32-byte digest 44 and the
    // closing quote 1, which makes 53.
    EXPECT_EQ(hashes[i].text.size(), 53u);
    EXPECT_TRUE(hashes[i].text.starts_with("'sha256-") && hashes[i].text.ends_with("'")) << hashes[i].text;
  }
}

TEST_F(KeplinAssetsTest, ServesThePageFiles) {
  struct Case {
    std::string_view path;
    std::string_view key;
    std::string_view content_type;
  };
  // An empty path and a lone slash both lead to the index page, and a query is cut off before the
  // lookup.
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/main.js", "/main.js", "text/javascript"},
      {"/tailwind-offline.js", "/tailwind-offline.js", "text/javascript"},
      {"/lucide-offline.js?v=1", "/lucide-offline.js", "text/javascript"},
  };
  for (const auto& c : cases) {
    const auto served = tern::assets::serve(provider, c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->bytes, staged.at(std::string(c.key))) << c.path;
    EXPECT_EQ(served->content_type, c.content_type) << c.path;
  }
  // The path is refused and not resolved, although /index.html itself is in the table.
  EXPECT_FALSE(tern::assets::serve(provider, "/../index.html").has_value());
}

}  // namespace
}  // namespace keplin
