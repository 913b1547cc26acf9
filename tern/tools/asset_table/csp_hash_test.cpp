/*
 * Pins the script hash to known answers, and the script test to keys that match or nearly match
 * the endings.
 */
#include "tern/tools/asset_table/csp_hash.hpp"

#include <gtest/gtest.h>

namespace tern::asset_table {
namespace {

TEST(ScriptCspHash, HashesTheTextWithCrLfTakenAsLf) {
  // The LF and CR LF cases expect one and the same hash, while the lone CR case expects another,
  // so dropping or converting every CR would fail.
  struct Case {
    std::string_view bytes;
    std::string_view hash;
  };
  // Known answers from an independent SHA-256 and Base64.
  const Case cases[] = {
      {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
      {"a\nb", "'sha256-fhj3NzEbLcOy8mndeDlrA1HxT7Zu+oefdoyyMYGIPHg='"},
      {"a\r\nb", "'sha256-fhj3NzEbLcOy8mndeDlrA1HxT7Zu+oefdoyyMYGIPHg='"},
      {"a\rb", "'sha256-r5CBZy3V7zJHowwttbDa/Mm8+YGiau+zxV0hDUP8wU4='"},
      {"\r\r\n", "'sha256-frcCV1k9oG9oKj3dpUqdJg1PxRT2RSN/XKdLCPjaYaY='"},
  };
  for (const auto& c : cases) {
    // PrintToString escapes control characters, so a failure message shows which line end was
    // tested.
    EXPECT_EQ(script_csp_hash(c.bytes), c.hash) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(ScriptCspHash, ScriptsAreTheJsAndMjsFiles) {
  for (std::string_view key : {"/main.js", "/a/b.mjs", "/UPPER.JS"}) {
    EXPECT_TRUE(is_script_key(key)) << key;
  }
  for (std::string_view key : {"/index.html", "/main.json", "/js", "/style.css", "/x.jsx"}) {
    EXPECT_FALSE(is_script_key(key)) << key;
  }
}

}  // namespace
}  // namespace tern::asset_table
