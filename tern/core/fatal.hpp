#pragma once

#include <source_location>
#include <string_view>

namespace tern {

/// Exit code of every fatal start-up stop.
inline constexpr int fatal_exit_code = 101;

/// Writes `text` with where it happened to standard error and ends the process with 101.
[[noreturn]] void fatal_stop(std::string_view text, std::source_location where = std::source_location::current());

}  // namespace tern
