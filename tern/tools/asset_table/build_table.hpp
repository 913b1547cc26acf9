#pragma once

#include <vector>

#include "tern/tools/asset_table/asset_files.hpp"
#include "tern/tools/asset_table/table_source.hpp"

namespace tern::asset_table {

/// Compresses the files, lays them out by perfect hash and hashes the scripts.
AssetTable build_table(const std::vector<AssetFile>& files);

}  // namespace tern::asset_table
