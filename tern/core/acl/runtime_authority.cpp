/*
 * Answers whether a command key may run from a given window, webview and origin, and gives out the
 * scopes tied to the grants that match. A check looks at the denied table first and then collects
 * the allowed grants; callers pass those grants back in to get their scope values or converted
 * scope objects. The tables are filled at construction and only read by the const methods, so they
 * need no lock, while the caches of converted scopes are reached under a mutex.
 */
#include "tern/core/acl/runtime_authority.hpp"

#include <algorithm>
#include <utility>

namespace tern::acl {
namespace {

constexpr std::string_view kGroupCommandPrefix = "plugin:";

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const Glob& pattern) { return pattern.matches(label); });
}

// A local grant ignores the address and a remote one needs a pattern that matches it; a remote
// grant without a pattern matches nothing.
bool context_matches(const ExecutionContext& context, const Origin& origin) {
  if (context.kind == ExecutionContext::Kind::Local) return origin.local;
  return !origin.local && context.url && context.url->matches(origin.url);
}

// Either label is enough once the origin fits. A grant with both pattern lists empty matches
// nothing.
bool grant_matches(const ResolvedCommand& command, std::string_view window_label, std::string_view webview_label,
                   const Origin& origin) {
  return context_matches(command.context, origin) &&
         (any_matches(command.webviews, webview_label) || any_matches(command.windows, window_label));
}

// Creates a store for every scope id up front; the cached lookup skips an id that has no store,
// and would convert nothing for it.
std::map<std::uint64_t, ScopeStore> empty_cache_for(const std::map<std::uint64_t, ResolvedScope>& scopes) {
  std::map<std::uint64_t, ScopeStore> cache;
  for (const auto& entry : scopes) cache.emplace(entry.first, ScopeStore{});
  return cache;
}

}  // namespace

RuntimeAuthority::RuntimeAuthority(PermissionCatalogue catalogue, ResolvedCapabilitySet capability)
    : catalogue_(std::move(catalogue)),
      allowed_(std::move(capability.allowed)),
      denied_(std::move(capability.denied)),
      command_scopes_(std::move(capability.command_scopes)),
      global_scopes_(std::move(capability.global_scopes)),
      command_scope_cache_(empty_cache_for(command_scopes_)),
      has_own_permissions_(capability.has_own_permissions) {}

RuntimeAuthority::RuntimeAuthority(RuntimeAuthority&& other) noexcept
    : catalogue_(std::move(other.catalogue_)),
      allowed_(std::move(other.allowed_)),
      denied_(std::move(other.denied_)),
      command_scopes_(std::move(other.command_scopes_)),
      global_scopes_(std::move(other.global_scopes_)),
      has_own_permissions_(other.has_own_permissions_) {
  // A mutex cannot be moved, so this object starts with a fresh one and takes the caches here,
  // under the lock of the object they come from.
  std::lock_guard lock(other.cache_mutex_);
  command_scope_cache_ = std::move(other.command_scope_cache_);
  global_scope_cache_ = std::move(other.global_scope_cache_);
}

bool RuntimeAuthority::checks(std::string_view key) const {
  return has_own_permissions_ || key.starts_with(kGroupCommandPrefix);
}

CheckResult RuntimeAuthority::check(std::string_view key, std::string_view window_label, std::string_view webview_label,
                                    const Origin& origin) const {
  // An empty result has no refusal text and therefore already means allowed.
  CheckResult result;
  if (!checks(key)) return result;

  auto refuse = [&] {
    result.commands.clear();
    result.refusal = "Command " + std::string(key) + " not allowed by ACL";
    return result;
  };

  // One matching denied grant ends the check, whatever the allowed table holds.
  if (auto denied = denied_.find(key); denied != denied_.end()) {
    for (const ResolvedCommand& command : denied->second) {
      if (grant_matches(command, window_label, webview_label, origin)) return refuse();
    }
  }

  auto allowed = allowed_.find(key);
  if (allowed == allowed_.end()) return refuse();
  for (const ResolvedCommand& command : allowed->second) {
    if (grant_matches(command, window_label, webview_label, origin)) {
      // Points into the authority's own table, so a result must not outlive the authority.
      result.commands.push_back(&command);
    }
  }
  if (result.commands.empty()) return refuse();
  return result;
}

CommandScopeValues RuntimeAuthority::command_scope_values(const std::vector<const ResolvedCommand*>& matched) const {
  CommandScopeValues values;
  for (const ResolvedCommand* command : matched) {
    // Grants without a scope id, or with an id that has no scope, add nothing. Two grants sharing
    // an id add its values twice.
    if (!command->scope_id) continue;
    auto scope = command_scopes_.find(*command->scope_id);
    if (scope == command_scopes_.end()) continue;
    for (const ScopeValue& value : scope->second.allow) values.allow.push_back(&value);
    for (const ScopeValue& value : scope->second.deny) values.deny.push_back(&value);
  }
  return values;
}

const ResolvedScope* RuntimeAuthority::global_scope(std::string_view group) const {
  auto found = global_scopes_.find(group);
  return found == global_scopes_.end() ? nullptr : &found->second;
}

std::map<std::uint64_t, std::size_t> RuntimeAuthority::command_scope_cache_sizes() const {
  std::lock_guard lock(cache_mutex_);
  std::map<std::uint64_t, std::size_t> sizes;
  for (const auto& [id, store] : command_scope_cache_) sizes.emplace(id, store.size());
  return sizes;
}

std::size_t RuntimeAuthority::global_scope_cache_size() const {
  std::lock_guard lock(cache_mutex_);
  return global_scope_cache_.size();
}

}  // namespace tern::acl
