/*
 * Reads a folder tree into memory as keyed files, whole and in binary mode, so that the bytes
 * match those on disk.
 */
#include "tern/tools/asset_table/asset_files.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tern::asset_table {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::filesystem::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken yields fewer bytes than asked for and is refused
  // rather than padded with zeros.
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return bytes;
}

}  // namespace

std::vector<AssetFile> read_asset_folder(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) {
    throw std::runtime_error("not a folder: " + folder.string());
  }
  std::vector<AssetFile> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) {
      continue;
    }
    // For the folder `web`, the file `web/js/app.js` becomes `js/app.js` here and gets the key
    // `/js/app.js`.
    const auto relative = item.path().lexically_relative(folder).generic_string();
    files.push_back({"/" + relative, read_file(item.path())});
  }
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(files.begin(), files.end(), [](const AssetFile& a, const AssetFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace tern::asset_table
