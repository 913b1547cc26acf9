// Turns a folder of page files into C++ source that embeds them as an asset
// table: asset_table_gen <folder> <output.cpp> <qualified function name>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tern/tools/asset_table/asset_files.hpp"
#include "tern/tools/asset_table/build_table.hpp"
#include "tern/tools/asset_table/table_source.hpp"

namespace {

// Writes only when the text changed, so that an unchanged table does not
// recompile its library.
void write_if_changed(const std::filesystem::path& path, const std::string& text) {
  {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
      std::ostringstream old;
      old << existing.rdbuf();
      if (old.str() == text) {
        return;
      }
    }
  }
  const auto temporary = std::filesystem::path(path).concat(".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <folder> <output.cpp> <qualified function name>\n", argv[0]);
    return 2;
  }
  try {
    const auto files = tern::asset_table::read_asset_folder(argv[1]);
    const auto table = tern::asset_table::build_table(files);
    std::ostringstream source;
    tern::asset_table::write_table_source(source, table, argv[3]);
    write_if_changed(argv[2], source.str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "asset_table_gen: %s\n", error.what());
    return 1;
  }
  return 0;
}
