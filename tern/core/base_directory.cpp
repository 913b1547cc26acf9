/*
 * Translates base directories between numeric codes, scope variables and folders on a Linux
 * system. A folder comes from an absolute environment variable, from the desktop's user-dirs.dirs
 * list or from a default below the home folder. Nothing is cached, so a later call sees a changed
 * environment or list. Where no source names a folder, the helpers pass nullopt up to the caller.
 * Paths are built as text, without checking that the folder exists.
 */
#include "tern/core/base_directory.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

namespace tern {
namespace {

// Both lookup directions scan this table, so a new directory needs a row here as well as a case in
// resolve_base_directory.
constexpr std::array<std::pair<std::string_view, BaseDirectory>, 23> kVariables{{
    {"$AUDIO", BaseDirectory::Audio},
    {"$CACHE", BaseDirectory::Cache},
    {"$CONFIG", BaseDirectory::Config},
    {"$DATA", BaseDirectory::Data},
    {"$LOCALDATA", BaseDirectory::LocalData},
    {"$DOCUMENT", BaseDirectory::Document},
    {"$DOWNLOAD", BaseDirectory::Download},
    {"$PICTURE", BaseDirectory::Picture},
    {"$PUBLIC", BaseDirectory::Public},
    {"$VIDEO", BaseDirectory::Video},
    {"$RESOURCE", BaseDirectory::Resource},
    {"$TEMP", BaseDirectory::Temp},
    {"$APPCONFIG", BaseDirectory::AppConfig},
    {"$APPDATA", BaseDirectory::AppData},
    {"$APPLOCALDATA", BaseDirectory::AppLocalData},
    {"$APPCACHE", BaseDirectory::AppCache},
    {"$APPLOG", BaseDirectory::AppLog},
    {"$DESKTOP", BaseDirectory::Desktop},
    {"$EXE", BaseDirectory::Executable},
    {"$FONT", BaseDirectory::Font},
    {"$HOME", BaseDirectory::Home},
    {"$RUNTIME", BaseDirectory::Runtime},
    {"$TEMPLATE", BaseDirectory::Template},
}};

// Stops at one character so that the root folder stays "/" while "/srv/downloads/" becomes
// "/srv/downloads".
std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Adds a separator only where `base` does not already end in one: "/" and "fonts" give "/fonts",
// not "//fonts".
std::string join(std::string_view base, std::string_view name) {
  std::string joined(base);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// An environment value counts only when it is an absolute path, as the XDG rules say.
std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // An empty value has its terminating null in first place, so it fails this test as well.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return without_trailing_separators(value);
}

std::optional<std::string> home_directory() {
  if (auto home = absolute_env("HOME")) return home;
  // The strings that `entry` points at live in this buffer, so it must outlast the last use of
  // pw_dir.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A zero result with `found` still null means that the user has no entry, hence the separate
  // check.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return without_trailing_separators(found->pw_dir);
}

// The home folder is looked up only when the variable is unset or relative, so an absolute value
// works even where no home is known.
std::optional<std::string> xdg_home(const char* variable, std::string_view default_below_home) {
  if (auto value = absolute_env(variable)) return value;
  auto home = home_directory();
  if (!home) return std::nullopt;
  return join(*home, default_below_home);
}

// Reads one entry of the user's user-dirs.dirs at every call, so that a changed HOME or
// XDG_CONFIG_HOME is seen at once. Values are either "$HOME/..." or an absolute path.
std::optional<std::string> user_directory(std::string_view key) {
  auto config = xdg_home("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  std::ifstream file(join(*config, "user-dirs.dirs"));
  if (!file) return std::nullopt;

  std::optional<std::string> found;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // This is only a prefix test; a longer name such as XDG_MUSIC_DIRS passes it but is stopped by
    // the check for =" below. Comment lines fail here, as they begin with #.
    if (!rest.starts_with(key)) continue;
    rest.remove_prefix(key.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (!rest.starts_with("=\"")) continue;
    rest.remove_prefix(2);

    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      // A backslash makes the next character literal, so an escaped quote becomes part of the
      // value instead of ending it.
      if (rest[i] == '\\' && i + 1 < rest.size()) {
        value += rest[++i];
      } else if (rest[i] == '"') {
        closed = true;
        break;
      } else {
        value += rest[i];
      }
    }
    // A line without its closing quote is ignored as a whole, and a value found earlier stays in
    // force.
    if (!closed) continue;

    // The slash matters: "$HOMEWORK/x" is not below the home folder and, not starting with a slash
    // either, is ignored.
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      auto home = home_directory();
      if (!home) continue;
      // Dropping the five characters of "$HOME" leaves "/Music" from "$HOME/Music"; from "$HOME/"
      // it leaves a lone slash, which the trimming removes again.
      found = without_trailing_separators(*home + value.substr(5));
    } else if (value.starts_with('/')) {
      found = without_trailing_separators(value);
    }
    // The last assignment wins, as it would when the file is sourced by a shell.
  }
  return found;
}

std::optional<std::string> executable_folder() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  // readlink writes no terminating null, so the string is built from the returned length.
  std::string path(buffer.data(), static_cast<std::size_t>(length));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // For a program directly below the root the only slash is at 0, where substr would give an empty
  // path.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Lets a missing base fall through, so that calls can be nested, as for AppLog, without a check in
// between.
std::optional<std::string> joined_with(std::optional<std::string> base, std::string_view name) {
  if (!base) return std::nullopt;
  return join(*base, name);
}

}  // namespace

std::optional<BaseDirectory> base_directory_from_code(std::int64_t code) {
  // The enumerators run from 1 to 23 without a gap, so this range check is all the cast needs; a
  // new enumerator must raise the bound.
  if (code < 1 || code > 23) return std::nullopt;
  return static_cast<BaseDirectory>(code);
}

std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable) {
  for (const auto& [name, directory] : kVariables) {
    if (name == variable) return directory;
  }
  return std::nullopt;
}

std::string_view base_directory_variable(BaseDirectory directory) {
  for (const auto& [name, candidate] : kVariables) {
    if (candidate == directory) return name;
  }
  return {};
}

std::optional<std::string> resolve_base_directory(BaseDirectory directory, std::string_view bundle_identifier) {
  switch (directory) {
    case BaseDirectory::Audio:
      return user_directory("XDG_MUSIC_DIR");
    case BaseDirectory::Cache:
      return xdg_home("XDG_CACHE_HOME", ".cache");
    case BaseDirectory::Config:
      return xdg_home("XDG_CONFIG_HOME", ".config");
    case BaseDirectory::Data:
    case BaseDirectory::LocalData:
      return xdg_home("XDG_DATA_HOME", ".local/share");
    case BaseDirectory::Document:
      // Document and Desktop have a default below the home folder; the other entries of the user's
      // list stay nullopt when it does not name them.
      if (auto documents = user_directory("XDG_DOCUMENTS_DIR")) return documents;
      return joined_with(home_directory(), "Documents");
    case BaseDirectory::Download:
      return user_directory("XDG_DOWNLOAD_DIR");
    case BaseDirectory::Picture:
      return user_directory("XDG_PICTURES_DIR");
    case BaseDirectory::Public:
      return user_directory("XDG_PUBLICSHARE_DIR");
    case BaseDirectory::Video:
      return user_directory("XDG_VIDEOS_DIR");
    case BaseDirectory::Resource:
      return executable_folder();
    case BaseDirectory::Temp:
      if (auto temp = absolute_env("TMPDIR")) return temp;
      return std::string("/tmp");
    case BaseDirectory::AppConfig:
      return joined_with(xdg_home("XDG_CONFIG_HOME", ".config"), bundle_identifier);
    case BaseDirectory::AppData:
    case BaseDirectory::AppLocalData:
      return joined_with(xdg_home("XDG_DATA_HOME", ".local/share"), bundle_identifier);
    case BaseDirectory::AppCache:
      return joined_with(xdg_home("XDG_CACHE_HOME", ".cache"), bundle_identifier);
    case BaseDirectory::AppLog:
      return joined_with(joined_with(xdg_home("XDG_DATA_HOME", ".local/share"), bundle_identifier), "logs");
    case BaseDirectory::Desktop:
      if (auto desktop = user_directory("XDG_DESKTOP_DIR")) return desktop;
      return joined_with(home_directory(), "Desktop");
    case BaseDirectory::Executable:
      if (auto bin = absolute_env("XDG_BIN_HOME")) return bin;
      return joined_with(home_directory(), ".local/bin");
    case BaseDirectory::Font:
      return joined_with(xdg_home("XDG_DATA_HOME", ".local/share"), "fonts");
    case BaseDirectory::Home:
      return home_directory();
    case BaseDirectory::Runtime:
      return absolute_env("XDG_RUNTIME_DIR");
    case BaseDirectory::Template:
      return user_directory("XDG_TEMPLATES_DIR");
  }
  // Reached only by a value that is none of the enumerators. Leaving out a default label lets
  // compilers warn about a missing case.
  return std::nullopt;
}

}  // namespace tern
