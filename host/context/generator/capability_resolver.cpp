/*
 * Turns one capability, given as JSON, into the tables that command checks read.
 * resolve_capability first compiles the window, web-view and address patterns, then follows each
 * listed permission through nested sets with reach. A permission with commands becomes grants,
 * tied to a numbered scope if it has values; one without commands adds its values to the global
 * scope of its group. An unknown name, a pattern that does not compile or sets nested too deep
 * throw, so no partial result is returned.
 */
#include "host/context/generator/capability_resolver.hpp"

#include <stdexcept>

#include "host/context/generator/manifest_rules.hpp"

namespace keplin::acl_gen {
namespace {

using nlohmann::json;
using tern::acl::ExecutionContext;
using tern::acl::Glob;
using tern::acl::Permission;
using tern::acl::PermissionCatalogue;
using tern::acl::ResolvedCapabilitySet;
using tern::acl::ResolvedCommand;
using tern::acl::ResolvedScope;
using tern::acl::ScopeValue;

constexpr std::string_view kCorePrefix = "core:";
// reach keeps no record of visited names, so this limit is what ends a loop; depths 0 to 16 pass
// and 17 throws.
constexpr int kMaxSetDepth = 16;

// The pointer leads into the catalogue, which must outlive the list and stay unchanged.
struct Reached {
  std::string group_key;
  const Permission* permission;
};

// The group name that command keys use: `core:path` is addressed as `path`.
std::string command_group(const std::string& group_key) {
  if (group_key.starts_with(kCorePrefix)) return group_key.substr(kCorePrefix.size());
  return group_key;
}

// Appends the single permissions behind an identifier to out, depth first in member order; that
// order later decides grant order and scope numbers. A permission reached twice is listed twice.
void reach(const PermissionCatalogue& catalogue, const std::string& identifier, int depth, std::vector<Reached>& out) {
  if (depth > kMaxSetDepth) throw std::runtime_error("permission sets loop through " + identifier);
  // Splits at the last colon, since a group key may hold one itself: `core:path:default` gives
  // `core:path` and `default`.
  const auto colon = identifier.rfind(':');
  if (colon == std::string::npos) {
    throw std::runtime_error("permission " + identifier + " has no group key");
  }
  const std::string group_key = identifier.substr(0, colon);
  const std::string name = identifier.substr(colon + 1);
  auto manifest = catalogue.find(group_key);
  if (manifest == catalogue.end()) {
    throw std::runtime_error("permission " + identifier + ": no group " + group_key);
  }

  const tern::acl::PermissionSet* set = nullptr;
  if (name == "default") {
    if (!manifest->second.default_set) {
      throw std::runtime_error("permission set " + identifier + " does not exist");
    }
    set = &*manifest->second.default_set;
  } else if (auto permission = manifest->second.permissions.find(name);
             permission != manifest->second.permissions.end()) {
    out.push_back({group_key, &permission->second});
    return;
  } else if (auto found = manifest->second.permission_sets.find(name);
             found != manifest->second.permission_sets.end()) {
    set = &found->second;
  } else {
    throw std::runtime_error("permission " + identifier + " does not exist");
  }

  for (const std::string& member : set->members) {
    // Members are bare names of the same manifest, or full identifiers (the core default set).
    const bool full = member.find(':') != std::string::npos;
    // A bare `deny-default` in fs becomes `fs:deny-default`.
    reach(catalogue, full ? member : group_key + ":" + member, depth + 1, out);
  }
}

Glob compile_or_throw(const std::string& pattern, const char* what) {
  auto glob = Glob::compile(pattern);
  if (!glob) throw std::runtime_error(std::string(what) + " pattern " + pattern + " does not compile");
  return std::move(*glob);
}

// An entry that is a plain string, or lacks the key, has no values of its own.
std::vector<ScopeValue> values(const json& entry, const char* key) {
  std::vector<ScopeValue> list;
  if (entry.is_object() && entry.contains(key)) {
    for (const json& value : entry.at(key)) list.push_back(scope_value_from_json(value));
  }
  return list;
}

}  // namespace

ResolvedCapabilitySet resolve_capability(const json& capability, const PermissionCatalogue& catalogue) {
  std::vector<Glob> windows;
  for (const auto& pattern : capability.value("windows", std::vector<std::string>{})) {
    windows.push_back(compile_or_throw(pattern, "window"));
  }
  std::vector<Glob> webviews;
  for (const auto& pattern : capability.value("webviews", std::vector<std::string>{})) {
    webviews.push_back(compile_or_throw(pattern, "web-view"));
  }
  std::vector<ExecutionContext> contexts;
  // A capability that does not mention `local` counts as local, and remote addresses come on top
  // of that.
  if (capability.value("local", true)) contexts.push_back(ExecutionContext::local());
  for (const auto& url : capability.value("remote_urls", std::vector<std::string>{})) {
    contexts.push_back(ExecutionContext::remote(compile_or_throw(url, "address")));
  }

  ResolvedCapabilitySet set;
  // Numbers are taken only by permissions that have both commands and values, so they run without
  // gaps in the order of the entries.
  std::uint64_t next_scope_id = 1;
  for (const json& entry : capability.at("permissions")) {
    const std::string identifier =
        entry.is_string() ? entry.get<std::string>() : entry.at("identifier").get<std::string>();
    // These values go to each permission that the entry reaches, after that permission's own.
    const auto extra_allow = values(entry, "allow");
    const auto extra_deny = values(entry, "deny");

    std::vector<Reached> reached;
    reach(catalogue, identifier, 0, reached);
    for (const auto& [group_key, permission] : reached) {
      ResolvedScope scope;
      if (permission->allowed_scopes) scope.allow = *permission->allowed_scopes;
      if (permission->denied_scopes) scope.deny = *permission->denied_scopes;
      scope.allow.insert(scope.allow.end(), extra_allow.begin(), extra_allow.end());
      scope.deny.insert(scope.deny.end(), extra_deny.begin(), extra_deny.end());
      const bool has_values = !scope.allow.empty() || !scope.deny.empty();
      const std::string group = command_group(group_key);

      if (permission->allowed_commands.empty() && permission->denied_commands.empty()) {
        if (!has_values) continue;
        ResolvedScope& global = set.global_scopes[group];
        global.allow.insert(global.allow.end(), scope.allow.begin(), scope.allow.end());
        global.deny.insert(global.deny.end(), scope.deny.begin(), scope.deny.end());
        continue;
      }

      std::optional<std::uint64_t> scope_id;
      if (has_values) {
        scope_id = next_scope_id++;
        // The scope is moved away here; the grants below need only its number.
        set.command_scopes.emplace(*scope_id, std::move(scope));
      }
      auto grant = [&](auto& table, const std::string& command) {
        // `core:path` and `join` give `plugin:path|join`. The list grows by one grant per context
        // for each permission naming the command, so repeats stay.
        auto& list = table["plugin:" + group + "|" + command];
        for (const ExecutionContext& context : contexts) {
          list.push_back(ResolvedCommand{scope_id, windows, webviews, context});
        }
      };
      for (const auto& command : permission->allowed_commands) grant(set.allowed, command);
      for (const auto& command : permission->denied_commands) grant(set.denied, command);
    }
  }
  return set;
}

}  // namespace keplin::acl_gen
