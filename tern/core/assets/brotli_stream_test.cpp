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

// Sizes around the first output buffer (4,096 bytes at least) and its doublings, for text that barely compresses
// (random bytes) and for text that compresses well (repeated text).
TEST(BrotliStream, DecodesWhatWasEncodedAcrossBufferBoundaries) {
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 200000u}) {
    for (const auto& plain : {random_text(size), std::string(size, 'a')}) {
      EXPECT_EQ(decode_brotli_stream(brotli_compress(plain)), bytes_of(plain)) << "size " << size;
    }
  }
}

// The decoded size only sizes the first buffer: a wrong one, or none, must give the same bytes.
TEST(BrotliStream, DecodesTheSameWhateverSizeIsGiven) {
  for (const auto& plain : {random_text(30000), std::string(30000, 'a'), std::string()}) {
    const auto stored = brotli_compress(plain);
    for (std::size_t given :
         {plain.size(), std::size_t{0}, std::size_t{1}, plain.size() / 2, plain.size() + 1, plain.size() * 3}) {
      EXPECT_EQ(decode_brotli_stream(stored, given), bytes_of(plain)) << "size " << plain.size() << ", given " << given;
    }
  }
}

TEST(BrotliStream, StreamCutShortIsRejected) {
  const auto stored = brotli_compress(random_text(20000));
  ASSERT_GT(stored.size(), 8192u);
  for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, stored.size() / 2, stored.size() - 1}) {
    EXPECT_EQ(decode_brotli_stream(std::span(stored).first(keep)), std::nullopt) << "kept " << keep;
    EXPECT_EQ(decode_brotli_stream(std::span(stored).first(keep), 20000), std::nullopt) << "kept " << keep << ", sized";
  }
}

TEST(BrotliStream, BytesAfterTheStreamAreRejected) {
  auto stored = brotli_compress("hello");
  stored.push_back(0);
  EXPECT_EQ(decode_brotli_stream(stored), std::nullopt);
  EXPECT_EQ(decode_brotli_stream(stored, 5), std::nullopt);
}

TEST(BrotliStream, GarbageIsRejected) {
  const std::vector<std::uint8_t> garbage(64, 0xff);
  EXPECT_EQ(decode_brotli_stream(garbage), std::nullopt);
}

}  // namespace
}  // namespace tern::assets
