#pragma once

#include <cstdint>
#include <span>

namespace tern::assets {

/// The two 64-bit words of a 128-bit SipHash result, in output order.
struct SipHash128 {
  std::uint64_t first;
  std::uint64_t second;
};

/// SipHash-1-3 with 128-bit output over `bytes`, keyed with (k0, k1).
SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace tern::assets
