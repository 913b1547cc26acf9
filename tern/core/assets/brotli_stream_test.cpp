#include "tern/core/assets/brotli_stream.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tern/core/assets/brotli_test_support.hpp"

namespace tern::assets {
namespace {

using testing::brotli_compress;

std::string random_text(std::size_t size) {
  std::mt19937 generator{static_cast<std::mt19937::result_type>(size)};
  std::uniform_int_distribution<int> byte{0, 255};
  std::string text(size, '\0');
  for (auto& c : text) {
    c = static_cast<char>(byte(generator));
  }
  return text;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Sizes around the 4,096-byte output buffer, for text that barely compresses
// (random bytes) and for text that compresses well (repeated text).
TEST(BrotliStream, DecodesWhatWasEncodedAcrossBufferBoundaries) {
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 200000u}) {
    for (const auto& plain : {random_text(size), std::string(size, 'a')}) {
      EXPECT_EQ(decode_brotli_stream(brotli_compress(plain)), bytes_of(plain)) << "size " << size;
    }
  }
}

TEST(BrotliStream, StreamCutShortIsRejected) {
  const auto stored = brotli_compress(random_text(20000));
  ASSERT_GT(stored.size(), 8192u);
  for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, stored.size() / 2, stored.size() - 1}) {
    EXPECT_EQ(decode_brotli_stream(std::span(stored).first(keep)), std::nullopt) << "kept " << keep;
  }
}

TEST(BrotliStream, BytesAfterTheStreamAreRejected) {
  auto stored = brotli_compress("hello");
  stored.push_back(0);
  EXPECT_EQ(decode_brotli_stream(stored), std::nullopt);
}

TEST(BrotliStream, GarbageIsRejected) {
  const std::vector<std::uint8_t> garbage(64, 0xff);
  EXPECT_EQ(decode_brotli_stream(garbage), std::nullopt);
}

}  // namespace
}  // namespace tern::assets
