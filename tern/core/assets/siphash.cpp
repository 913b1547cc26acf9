/*
 * Computes a keyed 128-bit hash over a byte span. The state is seeded from both keys, takes in
 * eight bytes per round, then a last block with the tail and the length. Finalising the same state
 * twice yields the two output words, so the order of the steps is part of the result.
 */
#include "tern/core/assets/siphash.hpp"

#include <bit>

namespace tern::assets {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t m) noexcept {
    v3 ^= m;
    round();
    v0 ^= m;
  }

  std::uint64_t finalise() noexcept {
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

// Blocks are read little-endian whatever the host's byte order, so the table
// built on one machine is found on another.
std::uint64_t load_le(const std::uint8_t* p, std::size_t count) noexcept {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= std::uint64_t{p[i]} << (8 * i);
  }
  return word;
}

}  // namespace

SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes) noexcept {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  s.v1 ^= 0xee;  // marks the 128-bit variant

  // Rounds down to a multiple of eight: 13 bytes give 8 and leave 5 for the last block.
  const std::size_t full = bytes.size() & ~std::size_t{7};
  for (std::size_t at = 0; at < full; at += 8) {
    s.compress(load_le(bytes.data() + at, 8));
  }
  // The length modulo 256 fills the top byte and at most seven tail bytes lie below it, so they
  // never overlap.
  const std::uint64_t last = (std::uint64_t{bytes.size()} << 56) | load_le(bytes.data() + full, bytes.size() - full);
  s.compress(last);

  s.v2 ^= 0xee;
  const std::uint64_t first = s.finalise();
  s.v1 ^= 0xdd;
  const std::uint64_t second = s.finalise();
  return {first, second};
}

}  // namespace tern::assets
