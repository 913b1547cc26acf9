#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tern::asset_table {

/// One file of the page folder: its table key (`/` + path with `/` separators) and its bytes.
struct AssetFile {
  std::string key;
  std::string bytes;
};

/// Every regular file below `folder`, sorted by key. Throws on a read error.
std::vector<AssetFile> read_asset_folder(const std::filesystem::path& folder);

}  // namespace tern::asset_table
