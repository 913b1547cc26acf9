/*
 * Checks path admission end to end on a real temporary folder tree, and path resolution by itself.
 * The fixture builds an authority from a hand-written capability; its helper first asks for the
 * matching grants and then passes them to the path check, as a command handler would. Scope
 * patterns are compiled at the first admission in a test and cached after that, so links that a
 * pattern should follow must be in place before that call. Most cases differ only in which files,
 * folders and links exist at that moment.
 */
#include "tern/core/acl/path_scope.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tern/core/acl/path_resolution.hpp"
#include "tern/core/acl/temp_home_test_support.hpp"

namespace tern::acl {
namespace {

namespace fs = std::filesystem;

// A grant for the local page in the window `main`, with no webview patterns, so it matches by
// window label alone. Without a scope id it contributes no command scope, and only the group's
// global scope and the runtime scope can admit a path.
ResolvedCommand grant(std::optional<std::uint64_t> scope_id = std::nullopt) {
  return ResolvedCommand{scope_id, {*Glob::compile("main")}, {}, ExecutionContext::local()};
}

// The file-system part of Keplin's capability: Documents entries for three commands, the
// application data folder for every command of the group.
ResolvedCapabilitySet file_capability() {
  ResolvedCapabilitySet set;
  set.allowed["plugin:fs|exists"] = {grant(), grant(4), grant()};
  // No scope id here, so mkdir gets nothing from the Documents entries below.
  set.allowed["plugin:fs|mkdir"] = {grant(), grant(), grant()};
  set.allowed["plugin:fs|read_text_file"] = {grant(), grant(3), grant()};
  set.allowed["plugin:fs|write_text_file"] = {grant(2), grant()};
  for (std::uint64_t id : {2, 3, 4}) {
    set.command_scopes[id] = ResolvedScope{{ScopeValue::entry("path", "$DOCUMENT/*")}, {}};
  }
  set.global_scopes["fs"] =
      ResolvedScope{{ScopeValue::entry("path", "$APPDATA"), ScopeValue::entry("path", "$APPDATA/**"),
                     ScopeValue::entry("path", "$APPDATA"), ScopeValue::entry("path", "$APPDATA/**")},
                    {}};
  return set;
}

class PathAdmission : public ::testing::Test {
 protected:
  // The application data folder is left uncreated, so each test decides whether it is missing, a
  // real folder or a link.
  void SetUp() override {
    documents = env.home() / "Documents";
    appdata = env.home() / ".local/share/com.tolvi.keplin";
    outside = env.root() / "outside";
    fs::create_directories(documents);
    fs::create_directories(outside);
    test::TempHome::write_file(outside / "secret.json", "{}");
  }

  // nullopt when admitted, else the refusal text.
  std::optional<std::string> admit(const std::string& command, const std::string& path) {
    // The grants are local ones, so the default Origin has to count as local for this check to
    // pass. A failure here means that the command was refused before its path was looked at.
    const auto check = authority.check("plugin:fs|" + command, "main", "main", Origin{});
    EXPECT_TRUE(check.allowed()) << command;
    return admit_path(path, authority, check.commands, "fs", runtime_scope, directories);
  }

  static std::string refusal(const std::string& path) { return "forbidden path: " + path; }

  // Members are built in this order and destroyed in reverse, so the temporary home exists before
  // the authority and the directory resolver and outlives both.
  test::TempHome env;
  fs::path documents, appdata, outside;
  RuntimeAuthority authority{PermissionCatalogue{}, file_capability()};
  RuntimeFileScope runtime_scope;
  BaseDirectoryResolver directories{"com.tolvi.keplin"};
};

TEST_F(PathAdmission, PasswordsFileInDocumentsBeforeAndAfterItExists) {
  const std::string mirror = (documents / "passwords.json").string();
  EXPECT_EQ(admit("write_text_file", mirror), std::nullopt);
  test::TempHome::write_file(mirror, "[]");
  EXPECT_EQ(admit("write_text_file", mirror), std::nullopt);
  EXPECT_EQ(admit("read_text_file", mirror), std::nullopt);
  EXPECT_EQ(admit("exists", mirror), std::nullopt);
}

// `exports/accounts.csv` lies two components below Documents, and `*` does not cross a separator,
// so the grant's scope does not reach it. Choosing the file admits that one path and not its
// sibling.
TEST_F(PathAdmission, SubfolderOfDocumentsOnlyThroughTheRuntimeScope) {
  fs::create_directories(documents / "exports");
  const std::string chosen = (documents / "exports/accounts.csv").string();
  const std::string sibling = (documents / "exports/other.csv").string();
  EXPECT_EQ(admit("write_text_file", chosen), refusal(chosen));

  runtime_scope.allow_file(chosen);
  EXPECT_EQ(admit("write_text_file", chosen), std::nullopt);
  test::TempHome::write_file(chosen, "a,b,c\n");
  EXPECT_EQ(admit("read_text_file", chosen), std::nullopt);
  EXPECT_EQ(admit("write_text_file", sibling), refusal(sibling));
}

TEST_F(PathAdmission, RuntimeDirectoriesAdmitTheirEntries) {
  const fs::path dropped = env.root() / "dropped";
  fs::create_directories(dropped / "deep");
  runtime_scope.allow_directory(dropped.string(), false);
  EXPECT_EQ(admit("read_text_file", (dropped / "a.csv").string()), std::nullopt);
  EXPECT_NE(admit("read_text_file", (dropped / "deep/a.csv").string()), std::nullopt);
  runtime_scope.allow_directory(dropped.string() + "/", true);
  EXPECT_EQ(admit("read_text_file", (dropped / "deep/a.csv").string()), std::nullopt);
}

TEST_F(PathAdmission, ApplicationDataFolderAndItsContents) {
  const std::string config = (appdata / "config.json").string();
  EXPECT_EQ(admit("exists", appdata.string()), std::nullopt);
  EXPECT_EQ(admit("mkdir", appdata.string()), std::nullopt);
  // The patterns were compiled while the folder was missing; creating it as a real folder leaves
  // its resolved path the same, so they still fit.
  fs::create_directories(appdata);
  EXPECT_EQ(admit("exists", appdata.string()), std::nullopt);
  EXPECT_EQ(admit("write_text_file", config), std::nullopt);
  EXPECT_EQ(admit("read_text_file", config), std::nullopt);
  EXPECT_EQ(admit("mkdir", (appdata / "a/b").string()), std::nullopt);
  // The folder's parent is not part of it.
  EXPECT_EQ(admit("mkdir", appdata.parent_path().string()), refusal(appdata.parent_path().string()));
}

// mkdir has only the application data scope, so both a new folder in Documents and Documents
// itself are refused although other commands can write there.
TEST_F(PathAdmission, MkdirInDocumentsIsRefused) {
  const std::string folder = (documents / "new-folder").string();
  EXPECT_EQ(admit("mkdir", folder), refusal(folder));
  EXPECT_EQ(admit("mkdir", documents.string()), refusal(documents.string()));
}

// Where the file system tells case apart, these spellings name nothing that exists, so they
// resolve as written and it is the glob that has to ignore case.
TEST_F(PathAdmission, LetterCaseOfThePathIsIgnored) {
  for (const fs::path& path : {documents / "PASSWORDS.JSON", env.home() / "DOCUMENTS/passwords.json",
                               env.home() / ".local/share/COM.TOLVI.KEPLIN/Config.json"}) {
    EXPECT_EQ(admit("write_text_file", path.string()), std::nullopt) << path;
  }
}

// Each refused path starts inside an admitted folder by its text but leads elsewhere, or cannot be
// resolved at all. The links are made before the first admission.
TEST_F(PathAdmission, NoPathLeavesTheScopeThatAdmitsIt) {
  fs::create_directories(documents / "sub");
  fs::create_directories(appdata / "cache");
  fs::create_directory_symlink(outside, documents / "linked-out");
  fs::create_symlink(outside / "secret.json", documents / "secret-link.json");
  // The target does not exist, so a write through this link would create a file outside;
  // resolution must follow it all the same.
  fs::create_symlink(outside / "planted.json", documents / "dangling.json");
  fs::create_directory_symlink(outside, appdata / "escape");
  // A relative target is read from the folder that holds the link: four steps up pass share,
  // .local and the home folder and reach the folder that contains `outside`.
  fs::create_symlink("../../../../outside/secret.json", appdata / "relative-escape.json");

  struct Case {
    std::string command;
    std::string path;
  };
  const std::string docs = documents.string();
  const std::string data = appdata.string();
  // `sub` exists, so its `..` is applied, while `missing` does not and the path has no resolution.
  // The `.evil` name shares a text prefix with the application folder but is another component.
  // The NUL is added as a counted string, because a plain literal would end there.
  const std::vector<Case> refused{
      {"write_text_file", docs + "/../.bashrc"},
      {"write_text_file", docs + "/sub/../../.bashrc"},
      {"read_text_file", docs + "/../../outside/secret.json"},
      {"mkdir", data + "/../other-app"},
      {"write_text_file", data + "/../com.tolvi.keplin.evil/config.json"},
      {"write_text_file", data + "/missing/../../escaped.json"},
      {"read_text_file", docs + "/secret-link.json"},
      {"write_text_file", docs + "/dangling.json"},
      {"exists", docs + "/linked-out"},
      {"write_text_file", docs + "/linked-out/secret.json"},
      {"read_text_file", data + "/escape/secret.json"},
      {"mkdir", data + "/escape/new"},
      {"read_text_file", data + "/relative-escape.json"},
      {"write_text_file", docs + "/passwords.json" + std::string(1, '\0') + "x"},
      {"write_text_file", std::string(1, '\0')},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(admit(c.command, c.path), refusal(c.path)) << c.command << " " << c.path;
  }

  // `sub` and `cache` were created above; without them the `..` after each would make the path
  // unresolvable and refused.
  const std::vector<Case> admitted{
      {"write_text_file", docs + "/./passwords.json"},
      {"write_text_file", docs + "/sub/../passwords.json"},
      {"write_text_file", docs + "//passwords.json"},
      {"mkdir", data + "/./cache/../logs"},
  };
  for (const auto& c : admitted) {
    EXPECT_EQ(admit(c.command, c.path), std::nullopt) << c.command << " " << c.path;
  }
}

// The asked path resolves into `volume/keplin-data`, which the written pattern does not match; the
// canonical form compiled from the link does.
TEST_F(PathAdmission, ApplicationDataFolderThatIsALinkIsAdmitted) {
  const fs::path real = env.root() / "volume/keplin-data";
  fs::create_directories(real);
  fs::create_directories(appdata.parent_path());
  fs::create_directory_symlink(real, appdata);

  EXPECT_EQ(admit("exists", appdata.string()), std::nullopt);
  EXPECT_EQ(admit("write_text_file", (appdata / "config.json").string()), std::nullopt);
  test::TempHome::write_file(real / "config.json", "{}");
  EXPECT_EQ(admit("read_text_file", (appdata / "config.json").string()), std::nullopt);
  // Its target's neighbours are still outside.
  const std::string neighbour = (real.parent_path() / "other.json").string();
  EXPECT_EQ(admit("write_text_file", neighbour), refusal(neighbour));
}

TEST_F(PathAdmission, FileChosenThroughALinkedFolder) {
  const fs::path real = env.root() / "usb";
  fs::create_directories(real);
  fs::create_directory_symlink(real, env.home() / "usb-stick");
  const std::string chosen = (env.home() / "usb-stick/accounts.csv").string();

  EXPECT_EQ(admit("write_text_file", chosen), refusal(chosen));
  // The chosen text has no wildcard, so its canonical form covers the whole path,
  // `usb/accounts.csv`, even before the file exists. That is why the direct path is admitted
  // further down while `other.csv` is not.
  runtime_scope.allow_file(chosen);
  EXPECT_EQ(admit("write_text_file", chosen), std::nullopt);
  test::TempHome::write_file(real / "accounts.csv", "x\n");
  EXPECT_EQ(admit("read_text_file", chosen), std::nullopt);
  EXPECT_EQ(admit("read_text_file", (real / "accounts.csv").string()), std::nullopt);
  EXPECT_NE(admit("read_text_file", (real / "other.csv").string()), std::nullopt);
}

TEST_F(PathAdmission, DocumentsFolderThatIsALinkKeepsItsEntriesAdmitted) {
  const fs::path real = env.root() / "synced-documents";
  // Removes the empty folder made by SetUp so that the link can take its name.
  fs::remove(documents);
  fs::create_directories(real);
  fs::create_directory_symlink(real, documents);
  EXPECT_EQ(admit("write_text_file", (documents / "passwords.json").string()), std::nullopt);
}

TEST_F(PathAdmission, ChosenFileNamesAreNotPatterns) {
  const std::string starred = (env.root() / "exports/*.csv").string();
  runtime_scope.allow_file(starred);
  EXPECT_EQ(admit("write_text_file", starred), std::nullopt);
  const std::string other = (env.root() / "exports/passwords.csv").string();
  EXPECT_EQ(admit("write_text_file", other), refusal(other));
}

TEST(PathResolution, FollowsTheSystemsReading) {
  test::TempHome env;
  const fs::path base = env.root();
  fs::create_directories(base / "a/b");
  fs::create_directory_symlink(base / "a/b", base / "link");
  fs::create_symlink("loop2", base / "loop1");
  fs::create_symlink("loop1", base / "loop2");

  // The results are compared with this text, so the temporary root must itself be free of links.
  const std::string root = base.string();
  EXPECT_EQ(resolve_path(root + "/a/./b/"), root + "/a/b");
  EXPECT_EQ(resolve_path(root + "/link/new.txt"), root + "/a/b/new.txt");
  // `..` after a link goes up from where the link leads, as the system does.
  EXPECT_EQ(resolve_path(root + "/link/../x"), root + "/a/x");
  // The text alone would reduce to `a/b`, which exists, but `..` after a missing component is
  // refused.
  EXPECT_EQ(resolve_path(root + "/a/missing/../b"), std::nullopt);
  EXPECT_EQ(resolve_path(root + "/loop1/x"), std::nullopt);
  // `..` at the root stays at the root.
  EXPECT_EQ(resolve_path("/../.."), "/");
}

}  // namespace
}  // namespace tern::acl
