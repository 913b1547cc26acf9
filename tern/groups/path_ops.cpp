/*
 * Takes paths apart and puts them together purely as text. `join_paths` and `resolve_paths` build
 * one raw string and leave the clean-up to `normalize_path`, which works on the list of
 * components. `dirname_of` and `basename_of` cut the text without normalising it, so `.` and `..`
 * are ordinary names to them.
 */
#include "tern/groups/path_ops.hpp"

namespace tern::groups {
namespace {

// The parts are views into `path`, so they are valid only as long as its text is. Empty parts are
// left out: `/a//b/` gives `a` and `b`.
std::vector<std::string_view> components_of(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // The last character is kept even if it is a slash, so the root stays `/`.
  return path;
}

}  // namespace

std::string normalize_path(std::string_view path) {
  const bool absolute = is_absolute_path(path);
  std::vector<std::string_view> kept;
  for (auto part : components_of(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // Only a real name can be folded away. In `a/../../b` the first `..` removes `a`, the second
      // finds nothing and is kept, giving `../b`; a further `..` must not cancel the one already
      // kept.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }

  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) result += '/';
    result.append(kept[i]);
  }
  return result.empty() ? std::string(".") : result;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    // A leading slash in a later part does not restart the path: `/a` and `/b` become `/a//b/`,
    // which normalises to `/a/b`.
    joined += part;
    if (!part.empty() && part.back() != '/') joined += '/';
  }
  return normalize_path(joined);
}

std::string resolve_paths(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    // Parts are put in front, since the loop runs backwards. For `/a`, `b`, `/c`, `d` it builds
    // `d`, then `/c/d`, and stops there, so `/a` and `b` are never read.
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    if (is_absolute_path(*it)) return normalize_path(resolved);
  }
  return normalize_path(resolved.empty() ? std::string(cwd) : std::string(cwd) + "/" + resolved);
}

std::string dirname_of(std::string_view path) {
  if (path.empty()) return ".";
  path = without_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  auto folder = without_trailing_slashes(path.substr(0, slash));
  // Empty here means that the last slash was the first character, as in `/a`, so the parent is the
  // root.
  return folder.empty() ? std::string("/") : std::string(folder);
}

std::string basename_of(std::string_view path, std::optional<std::string_view> ext) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  const auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The name must be longer than `ext`, so `.csv` without `.csv` stays `.csv` and is not cut to
  // nothing.
  if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) name.remove_suffix(ext->size());
  return std::string(name);
}

std::string extname_of(std::string_view path) {
  // Working on the last component keeps a dot in a folder name out of it: `/a.d/b` has no
  // extension.
  const auto name = basename_of(path);
  const auto dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  return name.substr(dot);
}

// The empty check comes first because `front` must not be called on an empty view.
bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace tern::groups
