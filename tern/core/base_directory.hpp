#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tern {

// The folders that path lookups and path scope variables name; the numbers are the codes that the
// page sends, so they never change.
enum class BaseDirectory : std::uint16_t {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
};

// The code as the page sends it; nullopt for a number that names no base directory.
std::optional<BaseDirectory> base_directory_from_code(std::int64_t code);

// `$DOCUMENT` and the like, spelled exactly (upper case, with the dollar sign); nullopt for any other
// text, `$LOG` included.
std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable);

// The variable that stands for a base directory in path scope values (`$APPDATA`).
std::string_view base_directory_variable(BaseDirectory directory);

// The folder of a base directory on this system, read from the environment at call time; nullopt
// where the system names no such folder (the caller answers "unknown path").
std::optional<std::string> resolve_base_directory(BaseDirectory directory, std::string_view bundle_identifier);

// Binds the bundle identifier once, for those that resolve many variables.
class BaseDirectoryResolver {
 public:
  explicit BaseDirectoryResolver(std::string bundle_identifier) : bundle_identifier_(std::move(bundle_identifier)) {}

  std::optional<std::string> resolve(BaseDirectory directory) const {
    return resolve_base_directory(directory, bundle_identifier_);
  }
  const std::string& bundle_identifier() const { return bundle_identifier_; }

 private:
  std::string bundle_identifier_;
};

}  // namespace tern
