// Turns the permission data and the capability of the window into C++ that makes them at start-up
// without reading or parsing anything.
//
// keplin_acl_gen CATALOGUE_OUT CAPABILITY_OUT CAPABILITY_JSON MANIFEST_JSON...

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "host/context/generator/capability_resolver.hpp"
#include "host/context/generator/cpp_writer.hpp"
#include "host/context/generator/manifest_rules.hpp"

namespace {

nlohmann::json read_json(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  try {
    return nlohmann::json::parse(file);
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
}

// Rewrites only a changed file, so that an unchanged table does not rebuild its users.
void write_if_changed(const std::string& path, const std::string& content) {
  {
    std::ifstream existing(path);
    std::ostringstream old;
    old << existing.rdbuf();
    if (existing && old.str() == content) return;
  }
  std::ofstream file(path, std::ios::trunc);
  file << content;
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s CATALOGUE_OUT CAPABILITY_OUT CAPABILITY_JSON MANIFEST_JSON...\n", argv[0]);
    return 2;
  }
  try {
    tern::acl::PermissionCatalogue catalogue;
    for (int i = 4; i < argc; ++i) {
      auto loaded = keplin::acl_gen::load_manifest(read_json(argv[i]));
      const std::string group = loaded.group;
      if (!catalogue.emplace(group, std::move(loaded.manifest)).second) {
        throw std::runtime_error(std::string(argv[i]) + ": group " + group + " is declared twice");
      }
    }
    const auto capability = keplin::acl_gen::resolve_capability(read_json(argv[3]), catalogue);
    write_if_changed(argv[1], keplin::acl_gen::catalogue_source(catalogue));
    write_if_changed(argv[2], keplin::acl_gen::capability_source(capability));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keplin_acl_gen: %s\n", error.what());
    return 1;
  }
  return 0;
}
