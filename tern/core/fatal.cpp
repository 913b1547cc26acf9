/*
 * Reports a fatal error and ends the process through std::_Exit, which runs no destructors or
 * atexit handlers, after flushing stderr explicitly.
 */
#include "tern/core/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tern {

void fatal_stop(std::string_view text, std::source_location where) {
  std::string line(text);
  line += " (at ";
  line += where.file_name();
  line += ":" + std::to_string(where.line()) + ")\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(fatal_exit_code);
}

}  // namespace tern
