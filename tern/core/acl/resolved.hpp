#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tern/core/acl/glob.hpp"
#include "tern/core/acl/scope_value.hpp"

namespace tern::acl {

// Which pages a grant covers: the page served from the embedded assets, or remote pages whose
// address matches a pattern.
struct ExecutionContext {
  enum class Kind { Local, Remote };
  Kind kind = Kind::Local;
  std::optional<Glob> url;  // Remote only

  static ExecutionContext local() { return {}; }
  static ExecutionContext remote(Glob url_pattern) { return {Kind::Remote, std::move(url_pattern)}; }
};

// One grant of one command key. It keeps no trace of the capability or permission it came from.
struct ResolvedCommand {
  std::optional<std::uint64_t> scope_id;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  ExecutionContext context;
};

// The scope values that a grant (or a whole group) carries, in order.
struct ResolvedScope {
  std::vector<ScopeValue> allow;
  std::vector<ScopeValue> deny;

  friend bool operator==(const ResolvedScope&, const ResolvedScope&) = default;
};

// A capability resolved against the catalogue when the program was built.
struct ResolvedCapabilitySet {
  // Command key (`plugin:fs|exists`) to its grants, never an empty list.
  std::map<std::string, std::vector<ResolvedCommand>, std::less<>> allowed;
  std::map<std::string, std::vector<ResolvedCommand>, std::less<>> denied;
  std::map<std::uint64_t, ResolvedScope> command_scopes;
  // Group name (`fs`) to the scope that every command of the group receives.
  std::map<std::string, ResolvedScope, std::less<>> global_scopes;
  // Whether the program's own (non-`plugin:`) commands are checked too.
  bool has_own_permissions = false;
};

}  // namespace tern::acl
