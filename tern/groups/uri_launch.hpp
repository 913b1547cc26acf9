#pragma once

#include <optional>
#include <string>

#include "tern/core/app_handle.hpp"
#include "tern/core/invoke.hpp"
#include "tern/core/result.hpp"

namespace tern::groups {

/// Hands `uri` to the system's default handler for its kind, or to the installed application
/// whose desktop id is `application` (without `.desktop`). Main thread only.
Result<void> launch_uri(const std::string& uri, const std::optional<std::string>& application = std::nullopt);

/// Launches `uri` as `launch_uri` does, on the main thread, and answers `responder` with null or
/// the launch error. Callable from any thread.
void launch_uri_later(AppHandle& app, Responder responder, std::string uri,
                      std::optional<std::string> application = std::nullopt);

/// A plain path as a `file://` address.
std::string file_uri(const std::string& path);

}  // namespace tern::groups
