/*
 * Reads a folder's files from the disk into a map from table key to content, for tests to hold
 * against the embedded assets. Keys have forward slashes on every platform: sub/a.js below the
 * folder becomes /sub/a.js.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace keplin::testing {

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  // Binary mode keeps CR LF line ends as they are.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every regular file below `folder` by its table key (`/` + relative path).
inline std::map<std::string, std::vector<std::uint8_t>> files_by_key(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) {
      files["/" + item.path().lexically_relative(folder).generic_string()] = read_bytes(item.path());
    }
  }
  return files;
}

}  // namespace keplin::testing
