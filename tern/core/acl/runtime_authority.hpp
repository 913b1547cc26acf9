#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tern/core/acl/origin.hpp"
#include "tern/core/acl/permission.hpp"
#include "tern/core/acl/resolved.hpp"
#include "tern/core/acl/scope_store.hpp"

namespace tern::acl {

// The answer of the command check: the grants that match, in table order, or the refusal text
// that the page's call is rejected with.
struct CheckResult {
  std::vector<const ResolvedCommand*> commands;
  std::optional<std::string> refusal;

  bool allowed() const { return !refusal.has_value(); }
};

// The scope values of the matching grants, allow and deny lists each in grant order.
struct CommandScopeValues {
  std::vector<const ScopeValue*> allow;
  std::vector<const ScopeValue*> deny;
};

// Decides whether a window may run a group command and with which scopes. The tables never
// change; only the caches of converted scopes fill up, under a lock of their own.
class RuntimeAuthority {
 public:
  RuntimeAuthority(PermissionCatalogue catalogue, ResolvedCapabilitySet capability);
  RuntimeAuthority(RuntimeAuthority&& other) noexcept;
  RuntimeAuthority(const RuntimeAuthority&) = delete;
  RuntimeAuthority& operator=(const RuntimeAuthority&) = delete;
  RuntimeAuthority& operator=(RuntimeAuthority&&) = delete;

  // Whether `check` looks the key up at all; keys of the program's own native commands are not
  // looked up unless the program declares permissions of its own, and the dispatcher sends them
  // to the native handler unchecked.
  bool checks(std::string_view key) const;

  // A key that `checks` leaves alone is answered allowed, with no grants.
  CheckResult check(std::string_view key, std::string_view window_label, std::string_view webview_label,
                    const Origin& origin) const;

  // The command scope values of the matching grants that carry a scope id, in list order.
  CommandScopeValues command_scope_values(const std::vector<const ResolvedCommand*>& matched) const;
  // The scope that every command of `group` receives, or null when the group has none.
  const ResolvedScope* global_scope(std::string_view group) const;

  // The same scopes converted by `convert` (a callable taking `const ResolvedScope&` and giving a
  // T), each converted once and then served from the cache.
  template <class T, class Convert>
  std::vector<std::shared_ptr<const T>> command_scope_objects(const std::vector<const ResolvedCommand*>& matched,
                                                              Convert&& convert) const;
  template <class T, class Convert>
  std::shared_ptr<const T> global_scope_object(std::string_view group, Convert&& convert) const;

  const PermissionCatalogue& catalogue() const { return catalogue_; }
  const auto& allowed() const { return allowed_; }
  const auto& denied() const { return denied_; }
  const auto& command_scopes() const { return command_scopes_; }
  const auto& global_scopes() const { return global_scopes_; }
  bool has_own_permissions() const { return has_own_permissions_; }

  // Scope id to the number of converted forms cached for it; one entry per command scope.
  std::map<std::uint64_t, std::size_t> command_scope_cache_sizes() const;
  std::size_t global_scope_cache_size() const;

 private:
  PermissionCatalogue catalogue_;
  std::map<std::string, std::vector<ResolvedCommand>, std::less<>> allowed_;
  std::map<std::string, std::vector<ResolvedCommand>, std::less<>> denied_;
  std::map<std::uint64_t, ResolvedScope> command_scopes_;
  std::map<std::string, ResolvedScope, std::less<>> global_scopes_;
  mutable std::map<std::uint64_t, ScopeStore> command_scope_cache_;
  mutable ScopeStore global_scope_cache_;
  bool has_own_permissions_ = false;
  mutable std::mutex cache_mutex_;
};

template <class T, class Convert>
std::vector<std::shared_ptr<const T>> RuntimeAuthority::command_scope_objects(
    const std::vector<const ResolvedCommand*>& matched, Convert&& convert) const {
  std::vector<std::shared_ptr<const T>> objects;
  std::lock_guard lock(cache_mutex_);
  for (const ResolvedCommand* command : matched) {
    if (!command->scope_id) continue;
    auto scope = command_scopes_.find(*command->scope_id);
    auto entry = command_scope_cache_.find(*command->scope_id);
    if (scope == command_scopes_.end() || entry == command_scope_cache_.end()) continue;
    auto object = entry->second.find<T>();
    if (!object) {
      object = std::make_shared<const T>(convert(scope->second));
      entry->second.insert<T>(object);
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

template <class T, class Convert>
std::shared_ptr<const T> RuntimeAuthority::global_scope_object(std::string_view group, Convert&& convert) const {
  auto scope = global_scopes_.find(group);
  if (scope == global_scopes_.end()) return nullptr;
  std::lock_guard lock(cache_mutex_);
  auto object = global_scope_cache_.find<T>(group);
  if (!object) {
    object = std::make_shared<const T>(convert(scope->second));
    global_scope_cache_.insert<T>(object, group);
  }
  return object;
}

}  // namespace tern::acl
