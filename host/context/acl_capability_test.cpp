/*
 * Checks the constant tables of make_resolved_capability, then the answers that RuntimeAuthority
 * gives from them. The plain tests read one shared copy of the set and compare its keys, grants,
 * windows and scope ids with lists and counts written out here, or with keys worked out from the
 * permission catalogue. The CommandCheck tests build an authority of their own and ask it about
 * single requests, matched grants and cached scopes. The expected numbers depend on one another,
 * so a changed grant can touch several tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/context/acl_tables.hpp"
#include "tern/core/acl/runtime_authority.hpp"

namespace {

using tern::acl::CheckResult;
using tern::acl::Origin;
using tern::acl::ResolvedCapabilitySet;
using tern::acl::ResolvedCommand;
using tern::acl::RuntimeAuthority;
using tern::acl::ScopeValue;
using Strings = std::vector<std::string>;
using ScopeIds = std::vector<std::optional<std::uint64_t>>;

// Built on the first call and shared by reference afterwards, so the tests may run in any order as
// long as they only read it.
const ResolvedCapabilitySet& capability() {
  static const ResolvedCapabilitySet built = keplin::context::make_resolved_capability();
  return built;
}

// For `plugin:fs|exists` the bar sits at index 9, so the cut takes 2 characters from index 7 and
// gives `fs`. The key must start with the seven-character prefix.
std::string group_of(const std::string& key) {
  return key.substr(7, key.find('|') - 7);  // after "plugin:"
}

Strings texts(const std::vector<ScopeValue>& values, const char* key) {
  Strings out;
  for (const auto& value : values) out.push_back(*value.text_at(key));
  return out;
}

TEST(ResolvedCapability, AllowedTableHasItsKeysAndGrantsPerGroup) {
  struct Count {
    std::size_t keys = 0, commands = 0;
  };
  std::map<std::string, Count> counts;
  std::size_t total = 0;
  for (const auto& [key, commands] : capability().allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    ASSERT_FALSE(commands.empty()) << key;
    auto& count = counts[group_of(key)];
    ++count.keys;
    count.commands += commands.size();
    total += commands.size();
  }
  // Each pair is the number of keys and the number of grants. They differ where a key has more
  // than one grant: `path` has 8 keys with 16 grants in all. The columns add up to the 118 and 140
  // checked below.
  const std::map<std::string, std::pair<std::size_t, std::size_t>> expected{
      {"app", {7, 7}},   {"dialog", {3, 5}}, {"event", {4, 4}},   {"fs", {26, 37}},
      {"image", {5, 5}}, {"menu", {22, 22}}, {"path", {8, 16}},   {"resources", {1, 1}},
      {"shell", {1, 2}}, {"tray", {11, 11}}, {"webview", {4, 4}}, {"window", {26, 26}},
  };
  // The index operator below would insert a zero entry for a missing group, so the number of
  // groups is compared while the map is untouched.
  ASSERT_EQ(counts.size(), expected.size());
  for (const auto& [group, sizes] : expected) {
    EXPECT_EQ(counts[group].keys, sizes.first) << group;
    EXPECT_EQ(counts[group].commands, sizes.second) << group;
  }
  EXPECT_EQ(capability().allowed.size(), 118u);
  EXPECT_EQ(total, 140u);
  EXPECT_TRUE(capability().denied.empty());
  EXPECT_FALSE(capability().has_own_permissions);
}

TEST(ResolvedCapability, EveryGrantIsForTheLocalMainWindowOnly) {
  for (const auto& [key, commands] : capability().allowed) {
    for (const ResolvedCommand& command : commands) {
      ASSERT_EQ(command.windows.size(), 1u) << key;
      EXPECT_EQ(command.windows.front().pattern(), "main");
      EXPECT_TRUE(command.webviews.empty());
      EXPECT_EQ(command.context.kind, tern::acl::ExecutionContext::Kind::Local);
    }
  }
}

TEST(ResolvedCapability, ScopeIdsSitOnTheirGrants) {
  // One slot per grant, in table order, with nullopt for a grant without a scope.
  // `plugin:fs|exists` has three grants and only the middle one points to a scope, number 4.
  const std::map<std::string, ScopeIds> scoped{
      {"plugin:fs|exists", {std::nullopt, 4, std::nullopt}},
      {"plugin:fs|read_text_file", {std::nullopt, 3, std::nullopt}},
      {"plugin:fs|write_text_file", {2, std::nullopt}},
      {"plugin:shell|open", {std::nullopt, 1}},
  };
  // Goes through the whole table, not just the four keys above, so a scope id on another command
  // fails too; with two grants such a key must give {nullopt, nullopt}.
  for (const auto& [key, commands] : capability().allowed) {
    ScopeIds ids;
    for (const auto& command : commands) ids.push_back(command.scope_id);
    auto expected = scoped.find(key);
    if (expected != scoped.end()) {
      EXPECT_EQ(ids, expected->second) << key;
    } else {
      EXPECT_EQ(ids, ScopeIds(commands.size(), std::nullopt)) << key;
    }
  }
}

TEST(ResolvedCapability, FileSystemKeysIncludeTheTwoInertNames) {
  Strings keys;
  for (const auto& [key, commands] : capability().allowed) {
    if (group_of(key) == "fs") keys.push_back(key.substr(key.find('|') + 1));
  }
  // The two `scope-app-` entries are listed as commands by the catalogue's
  // `create-app-specific-dirs` and `read-app-specific-dirs-recursive` permissions, so they become
  // keys like the others.
  EXPECT_EQ(keys, (Strings{"copy_file",
                           "create",
                           "exists",
                           "fstat",
                           "ftruncate",
                           "lstat",
                           "mkdir",
                           "open",
                           "read",
                           "read_dir",
                           "read_file",
                           "read_text_file",
                           "read_text_file_lines",
                           "read_text_file_lines_next",
                           "remove",
                           "rename",
                           "scope-app-index",
                           "scope-app-recursive",
                           "seek",
                           "stat",
                           "truncate",
                           "unwatch",
                           "watch",
                           "write",
                           "write_file",
                           "write_text_file"}));
}

TEST(ResolvedCapability, CoreKeysAreExactlyTheDefaultSetCommands) {
  const auto catalogue = keplin::context::make_permission_catalogue();
  std::set<std::string> from_default_sets;
  for (const auto& [group_key, manifest] : catalogue) {
    // The plain `core` manifest is passed over because its default members are full identifiers
    // such as `core:path:default`, which are not permission names of its own and would make at()
    // throw.
    if (!group_key.starts_with("core:")) continue;
    for (const auto& member : manifest.default_set->members) {
      for (const auto& command : manifest.permissions.at(member).allowed_commands) {
        from_default_sets.insert("plugin:" + group_key.substr(5) + "|" + command);
      }
    }
  }
  std::set<std::string> granted;
  for (const auto& [key, commands] : capability().allowed) {
    const auto group = group_of(key);
    // 118 keys less 26 for fs, 3 for dialog and 1 for shell leaves the 88 expected below. Being a
    // set of keys, it counts a command with two grants once.
    if (group != "fs" && group != "dialog" && group != "shell") granted.insert(key);
  }
  EXPECT_EQ(granted.size(), 88u);  // 62 of the eight modules and 26 of the window module
  EXPECT_EQ(granted, from_default_sets);
  EXPECT_FALSE(capability().allowed.contains("plugin:app|app_hide"));
  EXPECT_FALSE(capability().allowed.contains("plugin:webview|print"));
  EXPECT_FALSE(capability().allowed.contains("plugin:window|start_dragging"));
  EXPECT_TRUE(capability().allowed.contains("plugin:app|tern_version"));
}

TEST(ResolvedCapability, CommandAndGlobalScopes) {
  const auto& scopes = capability().command_scopes;
  ASSERT_EQ(scopes.size(), 4u);
  EXPECT_EQ(texts(scopes.at(1).allow, "url"), (Strings{"https://*", "http://*"}));
  for (std::uint64_t id : {2, 3, 4}) {
    EXPECT_EQ(texts(scopes.at(id).allow, "path"), (Strings{"$DOCUMENT/*"})) << id;
  }
  for (const auto& [id, scope] : scopes) EXPECT_TRUE(scope.deny.empty()) << id;

  ASSERT_EQ(capability().global_scopes.size(), 1u);
  const auto& fs = capability().global_scopes.at("fs");
  // The pair appears twice because values gathered for a group's global scope are appended without
  // dropping repeats.
  EXPECT_EQ(texts(fs.allow, "path"), (Strings{"$APPDATA", "$APPDATA/**", "$APPDATA", "$APPDATA/**"}));
  EXPECT_TRUE(fs.deny.empty());
}

// GoogleTest makes a new fixture object for each test, so each one gets an authority with unused
// scope caches.
class CommandCheck : public ::testing::Test {
 protected:
  RuntimeAuthority authority{keplin::context::make_permission_catalogue(), keplin::context::make_resolved_capability()};
};

TEST_F(CommandCheck, AnswersEachRequestByTheTables) {
  struct Case {
    std::string key;
    std::string window;
    Origin origin;
    std::optional<std::size_t> grants;  // nullopt: refused
  };
  const Origin local{};
  const Origin remote{false, "https://elsewhere.example/"};
  // `Main` and `main2` are refused because the window pattern `main` has to fit the whole label,
  // case included. `plugin:dialog|confirm` has no key since the catalogue's confirm permission
  // names the command `message`.
  const std::vector<Case> cases{
      {"plugin:path|join", "main", local, 2},
      {"plugin:fs|exists", "main", local, 3},
      {"plugin:fs|write_text_file", "main", local, 2},
      {"plugin:dialog|message", "main", local, 1},
      {"plugin:shell|open", "main", local, 2},
      {"plugin:fs|scope-app-index", "main", local, 1},
      {"plugin:fs|watch", "main", local, 1},
      {"plugin:dialog|confirm", "main", local, std::nullopt},
      {"plugin:opener|open_url", "main", local, std::nullopt},
      {"plugin:window|start_dragging", "main", local, std::nullopt},
      {"plugin:fs|size", "main", local, std::nullopt},
      {"plugin:path|join", "Main", local, std::nullopt},
      {"plugin:path|join", "main2", local, std::nullopt},
      {"plugin:path|join", "main", remote, std::nullopt},
      {"plugin:fs|write_text_file", "main", remote, std::nullopt},
      {"plugin:Path|join", "main", local, std::nullopt},
      // The program's own command is never looked up, whoever sends it.
      {"greet", "other", remote, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " from " + c.window + (c.origin.local ? " (local)" : " (remote)"));
    const CheckResult result = authority.check(c.key, c.window, c.window, c.origin);
    // This asks whether a count is present, not whether it is above zero: `greet` expects 0 grants
    // and still takes the allowed branch.
    if (c.grants) {
      ASSERT_TRUE(result.allowed()) << *result.refusal;
      EXPECT_EQ(result.commands.size(), *c.grants);
    } else {
      ASSERT_FALSE(result.allowed());
      EXPECT_EQ(*result.refusal, "Command " + c.key + " not allowed by ACL");
      EXPECT_TRUE(result.commands.empty());
    }
  }
  EXPECT_FALSE(authority.checks("greet"));
  EXPECT_TRUE(authority.checks("plugin:fs|exists"));
}

TEST_F(CommandCheck, MatchedGrantsComeInTableOrderWithTheirScopes) {
  const CheckResult result = authority.check("plugin:fs|exists", "main", "main", Origin{});
  ASSERT_TRUE(result.allowed());
  const auto& table = authority.allowed().at("plugin:fs|exists");
  ASSERT_EQ(result.commands.size(), table.size());
  // Compares addresses: the result points into the authority's own table, so it must not outlive
  // the authority.
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(result.commands[i], &table[i]);

  const auto values = authority.command_scope_values(result.commands);
  ASSERT_EQ(values.allow.size(), 1u);
  EXPECT_EQ(*values.allow.front()->text_at("path"), "$DOCUMENT/*");
  EXPECT_TRUE(values.deny.empty());
  ASSERT_NE(authority.global_scope("fs"), nullptr);
  EXPECT_EQ(authority.global_scope("fs")->allow.size(), 4u);
  EXPECT_EQ(authority.global_scope("path"), nullptr);
}

TEST_F(CommandCheck, ScopeCachesStartEmptyAndConvertOnce) {
  EXPECT_EQ(authority.command_scope_cache_sizes(),
            (std::map<std::uint64_t, std::size_t>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(authority.global_scope_cache_size(), 0u);

  int conversions = 0;
  auto count_values = [&](const tern::acl::ResolvedScope& scope) {
    ++conversions;
    return scope.allow.size();
  };
  // Two grants match, and only the first has a scope, number 2, so each round gets one object.
  const auto matched = authority.check("plugin:fs|write_text_file", "main", "main", Origin{}).commands;
  for (int round = 0; round < 3; ++round) {
    const auto objects = authority.command_scope_objects<std::size_t>(matched, count_values);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(*objects.front(), 1u);
    EXPECT_EQ(*authority.global_scope_object<std::size_t>("fs", count_values), 4u);
  }
  // Three rounds make six requests, but each scope is converted once: scope 2 and the `fs` global
  // scope.
  EXPECT_EQ(conversions, 2);
  EXPECT_EQ(authority.command_scope_cache_sizes().at(2), 1u);
  EXPECT_EQ(authority.command_scope_cache_sizes().at(3), 0u);
  EXPECT_EQ(authority.global_scope_cache_size(), 1u);
}

}  // namespace
