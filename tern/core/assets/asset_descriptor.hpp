#pragma once

#include <cstddef>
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

/// One embedded file as stored: its bytes as a single Brotli stream, and the size they decode to
/// (0 when not known), which lets the file be decoded in one go into a buffer of the right size.
struct StoredAsset {
  std::span<const std::uint8_t> bytes;
  std::size_t plain_size = 0;
};

/// One embedded file: its path key and its stored form.
using AssetEntry = PerfectHashEntry<StoredAsset>;

/// Embedded files by path key.
using AssetMap = PerfectHashMap<StoredAsset>;

/// Extra content-security hashes by page key.
using PageCspMap = PerfectHashMap<std::span<const CspHash>>;

/// Locates a build-time asset table; every list points at constant data in the program image.
struct AssetDescriptor {
  AssetMap assets;
  std::span<const CspHash> global_csp_hashes;
  PageCspMap page_csp_hashes;
};

}  // namespace tern::assets
