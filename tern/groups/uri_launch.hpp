#pragma once

#include <optional>
#include <string>

#include "tern/core/result.hpp"

namespace tern::groups {

/// Hands `uri` to the system's default handler for its kind, or to the installed application
/// whose desktop id is `application` (without `.desktop`). Main thread only.
Result<void> launch_uri(const std::string& uri, const std::optional<std::string>& application = std::nullopt);

/// A plain path as a `file://` address.
std::string file_uri(const std::string& path);

}  // namespace tern::groups
