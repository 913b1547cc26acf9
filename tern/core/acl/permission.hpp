#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tern/core/acl/scope_value.hpp"

namespace tern::acl {

// One declared permission of a command group: the commands it allows or denies and the scope
// values it attaches. Its identifier is the bare permission name, without the group key.
struct Permission {
  std::string identifier{};
  std::vector<std::string> allowed_commands{};
  std::vector<std::string> denied_commands{};
  std::optional<std::string> description{};
  std::optional<std::vector<ScopeValue>> allowed_scopes{};
  std::optional<std::vector<ScopeValue>> denied_scopes{};
  std::optional<std::vector<std::uint8_t>> platforms{};
  // 0 stands for absent.
  std::uint64_t version = 0;

  friend bool operator==(const Permission&, const Permission&) = default;
};

// A named list of permissions (or of other sets) of one group, in the group's own order.
struct PermissionSet {
  std::string identifier{};
  std::string description{};
  std::vector<std::string> members{};

  friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

// Everything that one command group declares.
struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
  std::optional<ScopeValue> global_scope_schema;

  friend bool operator==(const PermissionManifest&, const PermissionManifest&) = default;
};

// Group key (`core`, `core:path`, `fs`, ...) to manifest, in ascending byte order of the keys.
using PermissionCatalogue = std::map<std::string, PermissionManifest, std::less<>>;

}  // namespace tern::acl
