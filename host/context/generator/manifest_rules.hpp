#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tern/core/acl/permission.hpp"

namespace keplin::acl_gen {

// A group's manifest as its data file describes it, every rule expanded into rows. Throws
// std::runtime_error, naming the row, when the file breaks a rule (a name made twice, a set member
// that names nothing).
struct LoadedManifest {
  std::string group{};
  tern::acl::PermissionManifest manifest{};
};

LoadedManifest load_manifest(const nlohmann::json& data);

// The scope value that a JSON value stands for.
tern::acl::ScopeValue scope_value_from_json(const nlohmann::json& value);

// `resolve_directory` -> `resolve-directory`.
std::string kebab(std::string_view command);

}  // namespace keplin::acl_gen
