/*
 * Converts test text to bytes and reads whole files back as strings.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tern/core/invoke.hpp"

namespace tern::groups::testing {

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  // A file that cannot be opened also yields an empty string.
  return content.str();
}

}  // namespace tern::groups::testing
