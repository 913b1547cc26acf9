/*
 * Checks the Z85 conversion against a known pair and against malformed input, then uses the
 * decoder to verify the shape of generated invoke keys and tests how keys are compared.
 */
#include "tern/core/z85.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tern/core/invoke_key.hpp"

namespace tern {
namespace {

TEST(Z85, EncodesAndDecodesThePublishedVector) {
  const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
  EXPECT_EQ(z85_decode("HelloWorld"), bytes);
}

TEST(Z85, RefusesLengthsAndCharactersOutsideTheFormat) {
  EXPECT_FALSE(z85_encode(std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(z85_decode("Hell"));
  // Eleven characters fail on length alone, before the space matters. "Hell~" has a valid length,
  // so there the character is what fails.
  EXPECT_FALSE(z85_decode("Hello World"));
  EXPECT_FALSE(z85_decode("Hell~"));
  EXPECT_FALSE(z85_decode("%%%%%"));  // 85^5 - 1 does not fit in 32 bits
}

TEST(InvokeKey, IsTwentyCharactersOfZ85AndFreshEachTime) {
  std::set<std::string> keys;
  for (int i = 0; i < 50; ++i) {
    std::string key = make_invoke_key();
    ASSERT_EQ(key.size(), 20u);
    auto bytes = z85_decode(key);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 16u);
    keys.insert(key);
  }
  // The set drops duplicates, so 50 entries mean that no key came up twice.
  EXPECT_EQ(keys.size(), 50u);
}

// The unequal keys differ in length, in the first character, or by being empty.
TEST(InvokeKey, MatchesOnlyTheSameKey) {
  EXPECT_TRUE(invoke_key_matches("abcdefghij0123456789", "abcdefghij0123456789"));
  EXPECT_FALSE(invoke_key_matches("abcdefghij0123456789", "abcdefghij012345678"));
  EXPECT_FALSE(invoke_key_matches("abcdefghij0123456789", "bbcdefghij0123456789"));
  EXPECT_FALSE(invoke_key_matches("abcdefghij0123456789", ""));
}

}  // namespace
}  // namespace tern
