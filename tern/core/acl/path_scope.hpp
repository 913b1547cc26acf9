#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tern/core/acl/glob.hpp"
#include "tern/core/acl/resolved.hpp"
#include "tern/core/acl/runtime_authority.hpp"
#include "tern/core/base_directory.hpp"

namespace tern::acl {

// One path glob, kept as written and with its longest existing leading part in canonical form, so
// that it matches a path whichever links lie on the way to the folder it names. Letter case is
// ignored; `*` stays within one component, `**` spans any depth.
class PathPattern {
 public:
  // nullopt when the text does not compile.
  static std::optional<PathPattern> compile(std::string_view pattern);

  // `resolved` is a path as `resolve_path` gives it.
  bool matches(std::string_view resolved) const;

 private:
  std::vector<Glob> forms_;
};

// A leading base-directory variable replaced by its folder, written as a glob that matches that
// folder literally. nullopt when the variable names a folder that this system does not have (such
// a value can admit nothing). Unknown variables (`$LOG`) stay as written.
std::optional<std::string> expand_path_variable(std::string_view value, const BaseDirectoryResolver& directories);

// The `path` entries of a resolved scope as patterns.
struct PathScope {
  std::vector<PathPattern> allow;
  std::vector<PathPattern> deny;

  static PathScope from(const ResolvedScope& scope, const BaseDirectoryResolver& directories);
};

// Paths that the user handed over while the program runs (files chosen in a dialog, dropped
// paths). It only grows, and it has a lock of its own.
class RuntimeFileScope {
 public:
  void allow_file(std::string_view path);
  void allow_directory(std::string_view path, bool recursive);

  bool allows(std::string_view resolved) const;

 private:
  void add(const std::string& pattern);

  mutable std::mutex mutex_;
  std::vector<PathPattern> allow_;
};

// Whether a command of `group` whose matching grants are `matched` may touch `path`: nullopt when
// it may, else the refusal text "forbidden path: " and the path. Deny patterns win over allow
// patterns; both come from the runtime file scope, the group's global scope and the grants'
// command scopes. Handlers should then work on `resolve_path(path)`, the exact path admitted.
std::optional<std::string> admit_path(std::string_view path, const RuntimeAuthority& authority,
                                      const std::vector<const ResolvedCommand*>& matched, std::string_view group,
                                      const RuntimeFileScope& runtime_scope, const BaseDirectoryResolver& directories);

}  // namespace tern::acl
