/*
 * Decides whether a command may touch a file path by matching the place the path really leads to
 * against globs. Scope entries go through variable expansion and compilation into patterns; paths
 * handed over at run time are escaped first and then compiled the same way. The final check
 * resolves the asked path once, tests the deny patterns, then looks for an allow pattern, and
 * refuses when none fits. Converted scopes live in the authority's cache, while the run-time list
 * is guarded by its own mutex.
 */
#include "tern/core/acl/path_scope.hpp"

#include <algorithm>

#include "tern/core/acl/path_resolution.hpp"

namespace tern::acl {
namespace {

constexpr GlobOptions kPathGlob{.case_sensitive = false, .literal_separator = true};

bool has_wildcard(std::string_view component) {
  for (std::size_t i = 0; i < component.size(); ++i) {
    if (component[i] == '\\') {
      ++i;
    } else if (component[i] == '*' || component[i] == '?' || component[i] == '[') {
      return true;
    }
  }
  return false;
}

std::string unescape(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// The pattern with its leading run of wildcard-free components replaced by the canonical form of
// the folder they name; nullopt when that changes nothing or cannot be worked out.
std::optional<std::string> canonical_form(std::string_view pattern) {
  if (pattern.empty() || pattern.front() != '/') return std::nullopt;
  std::size_t literal_end = 0;  // end of the leading literal components, at a separator or the end
  std::size_t start = 1;
  while (start <= pattern.size()) {
    std::size_t end = pattern.find('/', start);
    if (end == std::string_view::npos) end = pattern.size();
    if (has_wildcard(pattern.substr(start, end - start))) break;
    literal_end = end;
    start = end + 1;
  }
  if (literal_end == 0) return std::nullopt;
  // resolve_path takes plain names, so the escapes come off first and go back on below; otherwise
  // a folder with `*` in its name would turn into a wildcard.
  auto canonical = resolve_path(unescape(pattern.substr(0, literal_end)));
  if (!canonical) return std::nullopt;
  std::string form = Glob::escape(*canonical);
  std::string_view rest = pattern.substr(literal_end);
  if (form == "/" && rest.starts_with('/')) rest.remove_prefix(1);
  form += rest;
  if (form == pattern) return std::nullopt;
  return form;
}

// Resolved paths carry no trailing separator, so a pattern built from `/a/b/` as it stands would
// miss `/a/b`. The root keeps its only separator.
std::string without_trailing_separators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

bool any_match(const std::vector<PathPattern>& patterns, std::string_view resolved) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const PathPattern& pattern) { return pattern.matches(resolved); });
}

void add_patterns(const std::vector<ScopeValue>& values, const BaseDirectoryResolver& directories,
                  std::vector<PathPattern>& out) {
  for (const ScopeValue& value : values) {
    const std::string* text = value.text_at("path");
    if (text == nullptr) continue;
    auto expanded = expand_path_variable(*text, directories);
    if (!expanded) continue;
    if (auto pattern = PathPattern::compile(*expanded)) out.push_back(std::move(*pattern));
  }
}

}  // namespace

std::optional<PathPattern> PathPattern::compile(std::string_view pattern) {
  auto written = Glob::compile(pattern, kPathGlob);
  if (!written) return std::nullopt;
  PathPattern compiled;
  compiled.forms_.push_back(std::move(*written));
  // Only the written form is required. Links are read here, at compile time; when no canonical
  // form results, the written one matches alone.
  if (auto canonical = canonical_form(pattern)) {
    if (auto glob = Glob::compile(*canonical, kPathGlob)) compiled.forms_.push_back(std::move(*glob));
  }
  return compiled;
}

bool PathPattern::matches(std::string_view resolved) const {
  return std::any_of(forms_.begin(), forms_.end(), [&](const Glob& form) { return form.matches(resolved); });
}

std::optional<std::string> expand_path_variable(std::string_view value, const BaseDirectoryResolver& directories) {
  if (!value.starts_with('$')) return std::string(value);
  const std::size_t slash = value.find('/');
  const std::string_view variable = value.substr(0, slash);
  const auto directory = base_directory_from_variable(variable);
  if (!directory) return std::string(value);
  auto folder = directories.resolve(*directory);
  if (!folder) return std::nullopt;
  std::string expanded = Glob::escape(*folder);
  if (slash != std::string_view::npos) {
    // A root folder followed by `/x` would otherwise expand to `//x`.
    if (expanded == "/") expanded.clear();
    expanded += value.substr(slash);
  }
  return expanded;
}

PathScope PathScope::from(const ResolvedScope& scope, const BaseDirectoryResolver& directories) {
  PathScope paths;
  add_patterns(scope.allow, directories, paths.allow);
  add_patterns(scope.deny, directories, paths.deny);
  return paths;
}

void RuntimeFileScope::add(const std::string& pattern) {
  // Compiled before the lock is taken, since compiling can consult the file system. Text that does
  // not compile adds nothing.
  auto compiled = PathPattern::compile(pattern);
  if (!compiled) return;
  std::lock_guard lock(mutex_);
  allow_.push_back(std::move(*compiled));
}

void RuntimeFileScope::allow_file(std::string_view path) { add(Glob::escape(without_trailing_separators(path))); }

void RuntimeFileScope::allow_directory(std::string_view path, bool recursive) {
  const std::string folder = Glob::escape(without_trailing_separators(path));
  add(folder);
  add(folder + (folder == "/" ? "" : "/") + (recursive ? "**" : "*"));
}

bool RuntimeFileScope::allows(std::string_view resolved) const {
  std::lock_guard lock(mutex_);
  return any_match(allow_, resolved);
}

std::optional<std::string> admit_path(std::string_view path, const RuntimeAuthority& authority,
                                      const std::vector<const ResolvedCommand*>& matched, std::string_view group,
                                      const RuntimeFileScope& runtime_scope, const BaseDirectoryResolver& directories) {
  auto refusal = [&] { return "forbidden path: " + std::string(path); };
  const auto resolved = resolve_path(path);
  if (!resolved) return refusal();

  auto convert = [&](const ResolvedScope& scope) { return PathScope::from(scope, directories); };
  // Each scope is converted on first use and then cached, so the directories passed with that
  // first call shape its patterns. A group without a global scope yields null.
  const auto global = authority.global_scope_object<PathScope>(group, convert);
  const auto commands = authority.command_scope_objects<PathScope>(matched, convert);

  // The runtime file scope holds no deny patterns: nothing the user hands over can forbid a path.
  if (global && any_match(global->deny, *resolved)) return refusal();
  // Every deny list is read before the first allow list, so a deny of one grant also overrides an
  // allow of another grant or of the user.
  for (const auto& scope : commands) {
    if (any_match(scope->deny, *resolved)) return refusal();
  }

  if (runtime_scope.allows(*resolved)) return std::nullopt;
  if (global && any_match(global->allow, *resolved)) return std::nullopt;
  for (const auto& scope : commands) {
    if (any_match(scope->allow, *resolved)) return std::nullopt;
  }
  return refusal();
}

}  // namespace tern::acl
