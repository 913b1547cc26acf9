#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tern/core/assets/perfect_hash.hpp"

namespace tern::assets {

/// What a content-security hash vouches for.
enum class CspHashKind { script, style };

/// One content-security hash, e.g. `'sha256-…'`, ready for a policy header.
struct CspHash {
  CspHashKind kind;
  std::string_view text;
};

/// One embedded file: its path key and its bytes as a single Brotli stream.
using AssetEntry = PerfectHashEntry<std::span<const std::uint8_t>>;

/// Embedded files by path key.
using AssetMap = PerfectHashMap<std::span<const std::uint8_t>>;

/// Extra content-security hashes by page key.
using PageCspMap = PerfectHashMap<std::span<const CspHash>>;

/// Locates a build-time asset table; every list points at constant data in the program image.
struct AssetDescriptor {
  AssetMap assets;
  std::span<const CspHash> global_csp_hashes;
  PageCspMap page_csp_hashes;
};

}  // namespace tern::assets
