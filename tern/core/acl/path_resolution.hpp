#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tern::acl {

// The absolute path that the system reaches when it follows `path` now: relative paths are taken
// from the working folder, `.` and `..` are applied, and every symbolic link along the part that
// exists is followed (a dangling link included), so the result names where a read or write would
// really land. The part that does not exist yet is appended as written, without `.` components.
//
// nullopt when the path holds a NUL byte, when links loop, or when `..` follows a component that
// does not exist (the system would refuse such a path, and a recursive create would make the
// missing folder outside the place the path seems to name).
std::optional<std::string> resolve_path(std::string_view path);

}  // namespace tern::acl
