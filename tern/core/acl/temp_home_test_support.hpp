#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace tern::test {

// A fresh folder standing in for the user's home, with HOME pointing at it and the XDG variables
// cleared; everything is put back and removed when it goes.
class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tern-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // The canonical form, so that tests can compare with resolved paths.
    root_ = std::filesystem::canonical(pattern);
    home_ = root_ / "home";
    std::filesystem::create_directories(home_);
    set("HOME", home_.string());
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_BIN_HOME", "TMPDIR"}) {
      unset(name);
    }
  }

  ~TempHome() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  void set(const std::string& name, const std::string& value) {
    save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }

  void unset(const std::string& name) {
    save(name);
    unsetenv(name.c_str());
  }

  // A folder outside the home, for link targets and the like.
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& home() const { return home_; }

  static void write_file(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
  }

 private:
  void save(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }

  std::filesystem::path root_;
  std::filesystem::path home_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tern::test
