#pragma once

#include <string>

#include "tern/core/semver.hpp"

namespace tern {

/// What the shell answers about the program itself (its name, its version).
struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  /// The name of the compiled program unit.
  std::string build_unit_name;

  bool operator==(const PackageInfo&) const = default;
};

}  // namespace tern
