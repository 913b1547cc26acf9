/*
 * Checks the permission catalogue row by row against lists, counts and naming rules kept here. All
 * tests read one shared catalogue through manifest and row, and most walk its maps in key order.
 * Where a manifest follows a rule, the test produces the expected rows from that rule and compares
 * the whole map; where it does not, as in dialog, opener and fs, the exceptions are written out.
 * Several checks guard conditions that the capability resolver depends on, such as members that
 * exist and names that do not clash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "host/context/acl_tables.hpp"

namespace {

using tern::acl::Permission;
using tern::acl::PermissionCatalogue;
using tern::acl::PermissionManifest;
using tern::acl::ScopeValue;

const PermissionCatalogue& catalogue() {
  static const PermissionCatalogue built = keplin::context::make_permission_catalogue();
  return built;
}

const PermissionManifest& manifest(const std::string& key) { return catalogue().at(key); }

// at() throws on an unknown group or name, so a missing row fails the test instead of being made.
const Permission& row(const std::string& key, const std::string& name) { return manifest(key).permissions.at(name); }

// A permission without allowed scopes gives an empty list. The loop binds straight to the
// temporary that value_or returns, which keeps it alive until the loop ends.
std::vector<std::string> paths_of(const Permission& permission) {
  std::vector<std::string> paths;
  for (const ScopeValue& value : permission.allowed_scopes.value_or(std::vector<ScopeValue>{})) {
    paths.push_back(*value.text_at("path"));
  }
  return paths;
}

// Works on its own copy: `read_text_file` becomes `read-text-file`, the form used in permission
// names.
std::string kebab(std::string text) {
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

using Strings = std::vector<std::string>;

// Also fixes the walking order: `core` comes before `core:app` because a string sorts before the
// longer ones it begins.
TEST(PermissionCatalogue, HoldsTheFourteenGroupsInKeyOrder) {
  Strings keys;
  for (const auto& entry : catalogue()) keys.push_back(entry.first);
  EXPECT_EQ(keys, (Strings{"core", "core:app", "core:event", "core:image", "core:menu", "core:path", "core:resources",
                           "core:tray", "core:webview", "core:window", "dialog", "fs", "opener", "shell"}));
}

TEST(PermissionCatalogue, EachManifestHasItsSizes) {
  struct Sizes {
    std::string key;
    std::size_t permissions, sets, default_members, scope_values;
  };
  // A manifest made by the allow and deny rule has two rows per command, so 14 commands give
  // `core:app` 28. The 145 scope values of fs are five for each of 24 directories, 120, plus 25 in
  // the three `scope-app` rows.
  const std::vector<Sizes> expected{
      {"core", 0, 0, 9, 0},           {"core:app", 28, 0, 7, 0},   {"core:event", 8, 0, 4, 0},
      {"core:image", 10, 0, 5, 0},    {"core:menu", 44, 0, 22, 0}, {"core:path", 16, 0, 8, 0},
      {"core:resources", 2, 0, 1, 0}, {"core:tray", 22, 0, 11, 0}, {"core:webview", 36, 0, 4, 0},
      {"core:window", 152, 0, 26, 0}, {"dialog", 10, 0, 3, 0},     {"fs", 140, 151, 3, 145},
      {"opener", 7, 0, 3, 4},         {"shell", 10, 0, 1, 0},
  };
  Sizes total{"all", 0, 0, 0, 0};
  for (const auto& sizes : expected) {
    SCOPED_TRACE(sizes.key);
    const PermissionManifest& m = manifest(sizes.key);
    std::size_t scope_values = 0;
    for (const auto& [name, permission] : m.permissions) {
      if (permission.allowed_scopes) scope_values += permission.allowed_scopes->size();
    }
    ASSERT_TRUE(m.default_set.has_value());
    EXPECT_EQ(m.permissions.size(), sizes.permissions);
    EXPECT_EQ(m.permission_sets.size(), sizes.sets);
    EXPECT_EQ(m.default_set->members.size(), sizes.default_members);
    EXPECT_EQ(scope_values, sizes.scope_values);
    total.permissions += m.permissions.size();
    total.sets += m.permission_sets.size();
    total.default_members += m.default_set->members.size();
    total.scope_values += scope_values;
  }
  EXPECT_EQ(total.permissions, 485u);
  EXPECT_EQ(total.sets, 151u);
  EXPECT_EQ(total.default_members, 107u);
  EXPECT_EQ(total.scope_values, 149u);
}

TEST(PermissionCatalogue, RowsCarryOnlyWhatTheyNeed) {
  for (const auto& [key, m] : catalogue()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(m.default_set->identifier, "default");
    EXPECT_EQ(m.default_set->description, "");
    EXPECT_FALSE(m.global_scope_schema.has_value());
    // The resolver reads the name `default` as the default set before it looks at permissions, so
    // a row of that name could not be reached.
    EXPECT_FALSE(m.permissions.contains("default"));
    for (const auto& [name, permission] : m.permissions) {
      SCOPED_TRACE(name);
      EXPECT_EQ(permission.identifier, name);
      EXPECT_FALSE(permission.description.has_value());
      EXPECT_FALSE(permission.denied_scopes.has_value());
      EXPECT_FALSE(permission.platforms.has_value());
      EXPECT_EQ(permission.version, 0u);
      // A scope that is present must hold a value, since other checks take has_value() as the sign
      // of a scope row.
      if (permission.allowed_scopes) {
        EXPECT_FALSE(permission.allowed_scopes->empty());
        for (const ScopeValue& value : *permission.allowed_scopes) {
          ASSERT_EQ(value.kind(), ScopeValue::Kind::Map);
          ASSERT_EQ(value.map()->size(), 1u);
          // Only fs and opener carry scope values, so the other key is the one for opener.
          const std::string expected_key = key == "fs" ? "path" : "url";
          EXPECT_NE(value.text_at(expected_key), nullptr);
        }
      }
    }
    for (const auto& [name, set] : m.permission_sets) {
      EXPECT_EQ(set.identifier, name);
      EXPECT_EQ(set.description, "");
      // The resolver looks among permissions first, so a set sharing a name with a permission
      // would be hidden.
      EXPECT_FALSE(m.permissions.contains(name));
    }
  }
}

// Member order matters: the resolver walks a set from front to back, appending grants and
// numbering scopes in that order, so a reordered list can give other tables.
TEST(PermissionCatalogue, DefaultSetsKeepTheirOwnOrder) {
  EXPECT_EQ(manifest("core").default_set->members,
            (Strings{"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                     "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                     "core:tray:default"}));
  EXPECT_EQ(manifest("core:app").default_set->members,
            (Strings{"allow-version", "allow-name", "allow-tern-version", "allow-identifier", "allow-bundle-type",
                     "allow-register-listener", "allow-remove-listener"}));
  EXPECT_EQ(manifest("core:path").default_set->members.front(), "allow-resolve-directory");
  EXPECT_EQ(manifest("core:path").default_set->members.back(), "allow-is-absolute");
  EXPECT_EQ(manifest("core:window").default_set->members.front(), "allow-get-all-windows");
  EXPECT_EQ(manifest("core:window").default_set->members.back(), "allow-internal-toggle-maximize");
  EXPECT_EQ(manifest("dialog").default_set->members, (Strings{"allow-message", "allow-save", "allow-open"}));
  EXPECT_EQ(manifest("opener").default_set->members,
            (Strings{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  EXPECT_EQ(manifest("shell").default_set->members, (Strings{"allow-open"}));
  EXPECT_EQ(manifest("fs").default_set->members,
            (Strings{"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}));
}

TEST(PermissionCatalogue, DefaultMembersNameExistingRows) {
  for (const auto& member : manifest("core").default_set->members) {
    // The last colon parts group from name: `core:path:default` splits at index 9 into `core:path`
    // and `:default`.
    const auto colon = member.rfind(':');
    ASSERT_EQ(member.substr(colon), ":default") << member;
    EXPECT_TRUE(catalogue().contains(member.substr(0, colon))) << member;
  }
  for (const auto& [key, m] : catalogue()) {
    // These two follow other rules: core members are full identifiers checked above, and fs
    // members do not start with `allow-` and are checked below.
    if (key == "core" || key == "fs") continue;
    for (const auto& member : m.default_set->members) {
      SCOPED_TRACE(key + " " + member);
      EXPECT_TRUE(member.starts_with("allow-"));
      EXPECT_TRUE(m.permissions.contains(member));
    }
  }
  const auto& fs = manifest("fs");
  EXPECT_TRUE(fs.permissions.contains("create-app-specific-dirs"));
  EXPECT_TRUE(fs.permissions.contains("read-app-specific-dirs-recursive"));
  EXPECT_TRUE(fs.permission_sets.contains("deny-default"));
}

TEST(PermissionCatalogue, ShellVersionQuerySortsBetweenItsNeighbours) {
  Strings names;
  for (const auto& entry : manifest("core:app").permissions) names.push_back(entry.first);
  // The names come from the map in key order, so the entries beside this one are its neighbours in
  // sorting: s, t, v after `allow-`.
  auto at = std::find(names.begin(), names.end(), "allow-tern-version");
  ASSERT_NE(at, names.end());
  EXPECT_EQ(*(at - 1), "allow-set-dock-visibility");
  EXPECT_EQ(*(at + 1), "allow-version");
  EXPECT_EQ(row("core:app", "allow-tern-version").allowed_commands, (Strings{"tern_version"}));
}

// Produces the rows of the allow-/deny- rule from the commands that the allow rows name, and
// compares them with the whole permissions map.
TEST(PermissionCatalogue, RuleMadeManifestsComeBackFromTheirCommandLists) {
  // commands is half the number of permission rows, as each command has one allow and one deny
  // row.
  struct Module {
    std::string key;
    std::size_t commands;
  };
  const std::vector<Module> modules{{"core:app", 14},    {"core:event", 4},     {"core:image", 5}, {"core:menu", 22},
                                    {"core:path", 8},    {"core:resources", 1}, {"core:tray", 11}, {"core:webview", 18},
                                    {"core:window", 76}, {"shell", 5}};
  for (const auto& module : modules) {
    SCOPED_TRACE(module.key);
    const auto& permissions = manifest(module.key).permissions;
    Strings commands;
    for (const auto& [name, permission] : permissions) {
      if (name.starts_with("allow-")) {
        ASSERT_EQ(permission.allowed_commands.size(), 1u) << name;
        commands.push_back(permission.allowed_commands.front());
      }
    }
    EXPECT_EQ(commands.size(), module.commands);
    // Walking rows in key order gives sorted commands even though the row names use hyphens,
    // because both `-` and `_` sort before lowercase letters.
    EXPECT_TRUE(std::is_sorted(commands.begin(), commands.end()));

    // The comparator is part of a map's type, and comparing two maps with == needs the same type
    // on both sides.
    std::map<std::string, Permission, std::less<>> produced;
    for (const auto& command : commands) {
      // Fields left out keep their defaults, so a real row with a scope, description or platform
      // of its own would break the equality.
      produced["allow-" + kebab(command)] =
          Permission{.identifier = "allow-" + kebab(command), .allowed_commands = {command}};
      produced["deny-" + kebab(command)] =
          Permission{.identifier = "deny-" + kebab(command), .denied_commands = {command}};
    }
    EXPECT_TRUE(produced == permissions);
  }
}

// Ask, confirm and message are three permissions for one command, `message`, so this manifest
// cannot be rebuilt by the plain rule.
TEST(PermissionCatalogue, DialogAndOpenerExceptions) {
  for (const char* name : {"allow-ask", "allow-confirm", "allow-message"}) {
    EXPECT_EQ(row("dialog", name).allowed_commands, (Strings{"message"})) << name;
    EXPECT_TRUE(row("dialog", name).denied_commands.empty()) << name;
  }
  for (const char* name : {"deny-ask", "deny-confirm", "deny-message"}) {
    EXPECT_EQ(row("dialog", name).denied_commands, (Strings{"message"})) << name;
  }
  // No row allows a command called `confirm`, which is why a request for it is refused in the
  // capability tests.
  for (const auto& [name, permission] : manifest("dialog").permissions) {
    EXPECT_EQ(std::count(permission.allowed_commands.begin(), permission.allowed_commands.end(), "confirm"), 0);
  }

  // A row of scope values without commands; the resolver adds such values to the global scope of
  // the group instead of tying them to a command.
  const Permission& urls = row("opener", "allow-default-urls");
  EXPECT_TRUE(urls.allowed_commands.empty());
  EXPECT_TRUE(urls.denied_commands.empty());
  ASSERT_TRUE(urls.allowed_scopes.has_value());
  Strings patterns;
  for (const auto& value : *urls.allowed_scopes) patterns.push_back(*value.text_at("url"));
  EXPECT_EQ(patterns, (Strings{"mailto:*", "tel:*", "http://*", "https://*"}));
}

TEST(PermissionCatalogue, FileSystemCommandRowsAndTheirExceptions) {
  // An allow row may name further commands that its deny row leaves out, so these fs rows are
  // listed by hand rather than produced.
  EXPECT_EQ(row("fs", "allow-read-text-file-lines").allowed_commands,
            (Strings{"read_text_file_lines", "read_text_file_lines_next"}));
  EXPECT_EQ(row("fs", "deny-read-text-file-lines").denied_commands, (Strings{"read_text_file_lines"}));
  EXPECT_EQ(row("fs", "allow-write-file").allowed_commands, (Strings{"write_file", "open", "write"}));
  EXPECT_EQ(row("fs", "deny-write-file").denied_commands, (Strings{"write_file"}));
  EXPECT_EQ(row("fs", "create-app-specific-dirs").allowed_commands, (Strings{"mkdir", "scope-app-index"}));
  EXPECT_EQ(row("fs", "read-app-specific-dirs-recursive").allowed_commands,
            (Strings{"read_dir", "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
                     "exists", "scope-app-recursive"}));

  std::size_t allowing = 0, denying = 0, scoping = 0, empty = 0;
  for (const auto& [name, permission] : manifest("fs").permissions) {
    // Adds three booleans: 1 is a row with one kind of content, 0 an empty row, and a mix would
    // give 2 or 3.
    const int kinds = !permission.allowed_commands.empty() + !permission.denied_commands.empty() +
                      permission.allowed_scopes.has_value();
    EXPECT_LE(kinds, 1) << name;
    allowing += !permission.allowed_commands.empty();
    denying += !permission.denied_commands.empty();
    scoping += permission.allowed_scopes.has_value();
    empty += kinds == 0;
  }
  // 35 + 27 + 75 + 3 makes the 140 permissions of fs. The 75 are three scope rows for each of 24
  // directories and for `app`.
  EXPECT_EQ(allowing, 35u);
  EXPECT_EQ(denying, 27u);
  EXPECT_EQ(scoping, 75u);
  EXPECT_EQ(empty, 3u);
  // These rows give no grant and no value by themselves. A capability entry that names `fs:scope`
  // with its own allow values still puts them into the global fs scope.
  for (const char* name : {"deny-webview-data-linux", "deny-webview-data-windows", "scope"}) {
    const Permission& nothing = row("fs", name);
    EXPECT_TRUE(nothing.allowed_commands.empty() && nothing.denied_commands.empty() &&
                !nothing.allowed_scopes.has_value())
        << name;
  }
}

TEST(PermissionCatalogue, FileSystemScopeRows) {
  const Strings directories{"appcache", "appconfig", "appdata", "applocaldata", "applog",   "audio",
                            "cache",    "config",    "data",    "desktop",      "document", "download",
                            "exe",      "font",      "home",    "localdata",    "log",      "picture",
                            "public",   "resource",  "runtime", "temp",         "template", "video"};
  for (const auto& directory : directories) {
    std::string variable = "$" + directory;
    // toupper needs a value that fits unsigned char, hence the cast before the call. `$appdata`
    // becomes `$APPDATA`; the dollar sign stays as it is.
    std::transform(variable.begin(), variable.end(), variable.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    SCOPED_TRACE(directory);
    EXPECT_EQ(paths_of(row("fs", "scope-" + directory)), (Strings{variable, variable + "/*"}));
    EXPECT_EQ(paths_of(row("fs", "scope-" + directory + "-index")), (Strings{variable}));
    EXPECT_EQ(paths_of(row("fs", "scope-" + directory + "-recursive")), (Strings{variable, variable + "/**"}));
  }
  EXPECT_EQ(paths_of(row("fs", "scope-document")), (Strings{"$DOCUMENT", "$DOCUMENT/*"}));
  EXPECT_EQ(paths_of(row("fs", "scope-appdata-index")), (Strings{"$APPDATA"}));
  EXPECT_EQ(paths_of(row("fs", "scope-appdata-recursive")), (Strings{"$APPDATA", "$APPDATA/**"}));
  EXPECT_EQ(paths_of(row("fs", "scope-exe")), (Strings{"$EXE", "$EXE/*"}));
  EXPECT_EQ(paths_of(row("fs", "scope-log")), (Strings{"$LOG", "$LOG/*"}));
  EXPECT_EQ(paths_of(row("fs", "scope-log-index")), (Strings{"$LOG"}));
  EXPECT_EQ(paths_of(row("fs", "scope-log-recursive")), (Strings{"$LOG", "$LOG/**"}));
  // The five app directories come in this fixed order, which is not alphabetical: the cache
  // directory stands fourth.
  EXPECT_EQ(paths_of(row("fs", "scope-app")),
            (Strings{"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA", "$APPLOCALDATA/*",
                     "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}));
  EXPECT_EQ(paths_of(row("fs", "scope-app-index")),
            (Strings{"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}));
  EXPECT_EQ(paths_of(row("fs", "scope-app-recursive")).size(), 10u);
  EXPECT_EQ(paths_of(row("fs", "scope-app-recursive")).back(), "$APPLOG/**");
}

TEST(PermissionCatalogue, FileSystemSetsFollowTheirRule) {
  // The 24 directories and the joint `app` group: 25 groups times 6 kinds, plus `deny-default`,
  // give the 151 sets.
  const Strings groups{"app",     "appcache", "appconfig", "appdata", "applocaldata", "applog",   "audio",
                       "cache",   "config",   "data",      "desktop", "document",     "download", "exe",
                       "font",    "home",     "localdata", "log",     "picture",      "public",   "resource",
                       "runtime", "temp",     "template",  "video"};
  struct Kind {
    std::string ending, command, scope_suffix;
  };
  // For `appdata`, `-read-recursive` gives `allow-appdata-read-recursive` with `read-all` and
  // `scope-appdata-recursive`. The plain kinds differ: `-meta` takes the `-index` scope, while
  // `-read` and `-write` take the scope row without a suffix.
  const std::vector<Kind> kinds{{"-meta", "read-meta", "-index"}, {"-meta-recursive", "read-meta", "-recursive"},
                                {"-read", "read-all", ""},        {"-read-recursive", "read-all", "-recursive"},
                                {"-write", "write-all", ""},      {"-write-recursive", "write-all", "-recursive"}};
  std::map<std::string, Strings> produced{{"deny-default", {"deny-webview-data-linux", "deny-webview-data-windows"}}};
  for (const auto& group : groups) {
    for (const auto& kind : kinds) {
      produced["allow-" + group + kind.ending] = {kind.command, "scope-" + group + kind.scope_suffix};
    }
  }
  std::map<std::string, Strings> actual;
  for (const auto& [name, set] : manifest("fs").permission_sets) actual[name] = set.members;
  EXPECT_EQ(actual, produced);

  // Every member names a row of the same manifest.
  for (const auto& [name, members] : actual) {
    // A member that is missing would make the resolver throw.
    for (const auto& member : members) EXPECT_TRUE(manifest("fs").permissions.contains(member)) << member;
  }
}

}  // namespace
