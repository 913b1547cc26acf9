/*
 * Makes a path absolute, resolving `.`, `..` and the symbolic links it meets, and accepts a tail
 * that lstat cannot find. resolve_path() moves components one by one from a queue to `parts` and
 * looks up the path so far. A link's target goes back to the front of the queue, so links within
 * targets are followed the same way.
 */
#include "tern/core/acl/path_resolution.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <vector>

namespace tern::acl {
namespace {

// Counts links over the whole path, so two links that point at each other end in nullopt, not in
// an endless loop.
constexpr int kMaxLinks = 40;

void append_components(std::string_view path, std::deque<std::string>& out, bool at_front) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Empty pieces are dropped: `/a//b/` gives `a` and `b`.
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (at_front) {
    out.insert(out.begin(), parts.begin(), parts.end());
  } else {
    out.insert(out.end(), parts.begin(), parts.end());
  }
}

std::string joined(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string path;
  for (const auto& part : parts) {
    path += '/';
    path += part;
  }
  return path;
}

std::optional<std::string> link_target(const std::string& path) {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
  // readlink cuts a long target without saying so, so a full buffer counts as failure.
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<std::string> resolve_path(std::string_view path) {
  // The system calls would stop at the null and look up a shorter path.
  if (path.find('\0') != std::string_view::npos) return std::nullopt;

  std::deque<std::string> pending;
  if (path.empty() || path.front() != '/') {
    std::array<char, 4096> cwd{};
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return std::nullopt;
    append_components(cwd.data(), pending, false);
  }
  append_components(path, pending, false);

  std::vector<std::string> parts;
  bool existing = true;
  int links = 0;
  while (!pending.empty()) {
    std::string component = std::move(pending.front());
    pending.pop_front();
    if (component == ".") continue;
    if (component == "..") {
      // What `..` means below a component that was not found cannot be looked up, so
      // `/a/missing/../b` is refused.
      if (!existing) return std::nullopt;
      // The parts so far are free of links, so dropping the last one is what the system does.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(component));
    if (!existing) continue;

    const std::string current = joined(parts);
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0) {
      existing = false;
      continue;
    }
    if (!S_ISLNK(info.st_mode)) continue;
    if (++links > kMaxLinks) return std::nullopt;
    auto target = link_target(current);
    if (!target) return std::nullopt;
    // The link's name gives way to its target. With `/a/l` pointing to `../b`, `parts` drops to
    // `a`, `..` removes that, and the result is `/b`.
    parts.pop_back();
    if (!target->empty() && target->front() == '/') parts.clear();
    append_components(*target, pending, true);
  }
  return joined(parts);
}

}  // namespace tern::acl
