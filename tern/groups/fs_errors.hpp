#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace tern::groups {

/// The system's text for an errno value.
inline std::string system_error_text(int error) { return g_strerror(error); }

/// "failed to WHAT at path: PATH with error: TEXT", the form of every file-system failure.
inline std::string fs_failure(std::string_view what, std::string_view path, std::string_view error) {
  std::string text = "failed to ";
  text.append(what).append(" at path: ").append(path).append(" with error: ").append(error);
  return text;
}

inline std::string open_failure(std::string_view path, int error) {
  return fs_failure("open file", path, system_error_text(error));
}
inline std::string write_failure(std::string_view path, int error) {
  return fs_failure("write bytes to file", path, system_error_text(error));
}

}  // namespace tern::groups
