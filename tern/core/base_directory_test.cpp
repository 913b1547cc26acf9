/*
 * Checks the mapping of base directories to codes, variables and folders. The folder tests set up
 * a temporary home, change variables or write a folder list in it, and compare the resolved text.
 * As resolving reads the environment at each call, one test can change a variable halfway and
 * expect a new answer at once.
 */
#include "tern/core/base_directory.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tern/core/acl/temp_home_test_support.hpp"

namespace tern {
namespace {

// Expected to appear unchanged as a path component of the application's own folders.
constexpr std::string_view kIdentifier = "com.tolvi.keplin";

TEST(BaseDirectoryTest, CodesAndVariablesNameTheSameDirectories) {
  // Goes from code to directory to variable and back, so a missing or doubled table row shows up.
  for (std::int64_t code = 1; code <= 23; ++code) {
    const auto directory = base_directory_from_code(code);
    ASSERT_TRUE(directory.has_value()) << code;
    EXPECT_EQ(static_cast<std::int64_t>(*directory), code);
    const auto variable = base_directory_variable(*directory);
    ASSERT_FALSE(variable.empty()) << code;
    EXPECT_EQ(base_directory_from_variable(variable), directory) << variable;
  }
  // 0 and 24 lie just outside the valid range on either side.
  for (std::int64_t code : {0, 24, -6}) EXPECT_FALSE(base_directory_from_code(code)) << code;
  EXPECT_EQ(base_directory_from_variable("$DOCUMENT"), BaseDirectory::Document);
  EXPECT_EQ(base_directory_from_variable("$APPDATA"), BaseDirectory::AppData);
  EXPECT_EQ(base_directory_from_variable("$EXE"), BaseDirectory::Executable);
  // Near misses: a wrong case, a missing dollar sign and a valid name with one letter too many
  // show that the match is exact.
  for (const char* text : {"$LOG", "$document", "DOCUMENT", "$DOCUMENTS", "", "$"}) {
    EXPECT_FALSE(base_directory_from_variable(text)) << text;
  }
}

TEST(BaseDirectoryTest, DefaultsFollowTheHomeFolder) {
  // The defaults below hold only while no XDG variable or TMPDIR names another absolute folder.
  test::TempHome env;
  const std::string home = env.home().string();
  // Resource is left out because it depends on the running program, not on the home folder; it has
  // a test of its own below.
  const std::map<BaseDirectory, std::optional<std::string>> expected{
      {BaseDirectory::Home, home},
      {BaseDirectory::Document, home + "/Documents"},
      {BaseDirectory::Desktop, home + "/Desktop"},
      {BaseDirectory::Cache, home + "/.cache"},
      {BaseDirectory::Config, home + "/.config"},
      {BaseDirectory::Data, home + "/.local/share"},
      {BaseDirectory::LocalData, home + "/.local/share"},
      {BaseDirectory::AppData, home + "/.local/share/com.tolvi.keplin"},
      {BaseDirectory::AppLocalData, home + "/.local/share/com.tolvi.keplin"},
      {BaseDirectory::AppConfig, home + "/.config/com.tolvi.keplin"},
      {BaseDirectory::AppCache, home + "/.cache/com.tolvi.keplin"},
      {BaseDirectory::AppLog, home + "/.local/share/com.tolvi.keplin/logs"},
      {BaseDirectory::Font, home + "/.local/share/fonts"},
      {BaseDirectory::Executable, home + "/.local/bin"},
      {BaseDirectory::Temp, "/tmp"},
      // Named only by the user's own folder list, which this home lacks, or by the session.
      {BaseDirectory::Download, std::nullopt},
      {BaseDirectory::Audio, std::nullopt},
      {BaseDirectory::Picture, std::nullopt},
      {BaseDirectory::Public, std::nullopt},
      {BaseDirectory::Video, std::nullopt},
      {BaseDirectory::Template, std::nullopt},
      {BaseDirectory::Runtime, std::nullopt},
  };
  for (const auto& [directory, folder] : expected) {
    EXPECT_EQ(resolve_base_directory(directory, kIdentifier), folder) << base_directory_variable(directory);
  }
}

TEST(BaseDirectoryTest, EnvironmentIsReadAtEveryCall) {
  test::TempHome env;
  env.set("XDG_DATA_HOME", (env.root() / "data").string());
  // The trailing slash must vanish, or the application folder would come out with a doubled or
  // misplaced separator.
  env.set("XDG_CONFIG_HOME", (env.root() / "config/").string());
  env.set("XDG_RUNTIME_DIR", "/run/user/4242");
  env.set("TMPDIR", (env.root() / "tmp").string());
  EXPECT_EQ(resolve_base_directory(BaseDirectory::AppData, kIdentifier),
            (env.root() / "data/com.tolvi.keplin").string());
  EXPECT_EQ(resolve_base_directory(BaseDirectory::AppConfig, kIdentifier),
            (env.root() / "config/com.tolvi.keplin").string());
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Runtime, kIdentifier), "/run/user/4242");
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Temp, kIdentifier), (env.root() / "tmp").string());

  // Relative values do not count.
  env.set("XDG_DATA_HOME", "relative/data");
  // With the data variable now relative, AppData falls back to the default, and that must follow
  // the new HOME rather than the earlier one.
  env.set("HOME", (env.root() / "other").string());
  EXPECT_EQ(resolve_base_directory(BaseDirectory::AppData, kIdentifier),
            (env.root() / "other/.local/share/com.tolvi.keplin").string());
  // The configuration folder set above is still in force and is expected to hold no folder list,
  // so Document takes its default below the new home.
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Document, kIdentifier), (env.root() / "other/Documents").string());
}

TEST(BaseDirectoryTest, UserFolderListNamesTheUserFolders) {
  test::TempHome env;
  // The entries cover a comment line, a trailing slash, leading blanks with escaped quotes, an
  // unquoted value and a bare home folder. After the C++ escapes the music line reads $HOME/Mein
  // \"Klang\" between its outer quotes.
  test::TempHome::write_file(env.home() / ".config/user-dirs.dirs",
                             "# written by the desktop\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                             "XDG_DOWNLOAD_DIR=\"/srv/downloads/\"\n"
                             "  XDG_MUSIC_DIR=\"$HOME/Mein \\\"Klang\\\"\"\n"
                             "XDG_VIDEOS_DIR=relative\n"
                             "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
  const std::string home = env.home().string();
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Document, kIdentifier), home + "/Dokumente");
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Download, kIdentifier), "/srv/downloads");
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Audio, kIdentifier), home + "/Mein \"Klang\"");
  // The unquoted entry is skipped and Video has no default to fall back on.
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Video, kIdentifier), std::nullopt);
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Template, kIdentifier), home);
  // A list that exists but has no desktop entry still leads to the default.
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Desktop, kIdentifier), home + "/Desktop");

  // The list is found through XDG_CONFIG_HOME once that is set.
  env.set("XDG_CONFIG_HOME", (env.root() / "elsewhere").string());
  // The old list names Dokumente, so getting Documents proves that it is no longer read; Download
  // has no default and becomes nullopt.
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Document, kIdentifier), home + "/Documents");
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Download, kIdentifier), std::nullopt);
}

TEST(BaseDirectoryTest, ResourceIsTheFolderOfTheRunningProgram) {
  // Reads the same link as the resolver, so the expectation holds wherever the test program was
  // built.
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(resolve_base_directory(BaseDirectory::Resource, kIdentifier), program.parent_path().string());
}

}  // namespace
}  // namespace tern
