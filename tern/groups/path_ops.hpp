#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tern::groups {

/// Lexical path operations with '/' as the separator; none of them touches the file system.

/// Drops empty and `.` components and folds `..` into its parent; keeps leading `..` of a
/// relative path, drops those above the root, and never keeps a trailing separator.
/// An empty result reads ".".
std::string normalize_path(std::string_view path);

/// Appends a separator to every non-empty part that does not already end in one, concatenates
/// the parts and normalises the result.
std::string join_paths(const std::vector<std::string>& parts);

/// Resolves the parts from right to left until one is absolute, starting from `cwd` when none
/// is, and normalises the result.
std::string resolve_paths(const std::vector<std::string>& parts, std::string_view cwd);

/// The folder part: "/a/b" → "/a", "/a" → "/", "a" → ".".
std::string dirname_of(std::string_view path);

/// The last component, without `ext` when the component ends in it and is longer than it.
std::string basename_of(std::string_view path, std::optional<std::string_view> ext = std::nullopt);

/// The extension with its dot ("index.html" → ".html"); empty for none and for dot files.
std::string extname_of(std::string_view path);

bool is_absolute_path(std::string_view path);

}  // namespace tern::groups
