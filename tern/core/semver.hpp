#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tern {

/// A semantic version: MAJOR.MINOR.PATCH with optional pre-release and build metadata.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // dot-separated identifiers, empty when there is none
  std::string build;        // dot-separated identifiers, empty when there is none

  /// Null when the text is not a semantic version (leading zeros, empty identifiers,
  /// characters outside [0-9A-Za-z-], numbers that overflow).
  static std::optional<SemVer> parse(std::string_view text);

  std::string to_string() const;

  bool operator==(const SemVer&) const = default;
  /// Version precedence (a pre-release sorts below its release); build metadata only breaks ties,
  /// so that the order agrees with ==.
  std::strong_ordering operator<=>(const SemVer& other) const;
};

}  // namespace tern
