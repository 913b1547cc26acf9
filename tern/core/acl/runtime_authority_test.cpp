/*
 * Checks how a RuntimeAuthority built from a resolved capability set answers commands by window
 * label, web-view label and origin, and how it gathers and caches scope values. The tests draw on
 * one hand-made set from mixed_capability(), so the order of its grants and its scope ids 1 and 2
 * are built into the expected results. Allowed checks are judged by the grants they return,
 * refused ones by the exact refusal text.
 */
#include "tern/core/acl/runtime_authority.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tern::acl {
namespace {

// Dereferences the compile result untested, so it is only for patterns known to be valid.
Glob glob(const char* text) { return *Glob::compile(text); }

// Rules that Keplin's own capability does not exercise: denials, web-view labels and remote pages.
ResolvedCapabilitySet mixed_capability() {
  ResolvedCapabilitySet set;
  // The three grants differ in what selects them: the first a window label, the second a web-view
  // label, the third a remote page. ScopeValuesComeInGrantOrder picks them by index, so their
  // order must stay.
  set.allowed["plugin:notes|read"] = {
      ResolvedCommand{std::nullopt, {glob("editor-*")}, {}, ExecutionContext::local()},
      ResolvedCommand{1, {}, {glob("preview")}, ExecutionContext::local()},
      ResolvedCommand{2, {glob("*")}, {}, ExecutionContext::remote(glob("https://notes.example/*"))},
  };
  set.allowed["plugin:notes|delete"] = {ResolvedCommand{std::nullopt, {glob("*")}, {}, ExecutionContext::local()}};
  // The denial is narrower than the grant above, which takes any window: editor-1 may delete,
  // editor-guest matches both rules and is refused.
  set.denied["plugin:notes|delete"] = {
      ResolvedCommand{std::nullopt, {glob("editor-guest")}, {}, ExecutionContext::local()}};
  set.command_scopes[1] = ResolvedScope{{ScopeValue::entry("path", "/a")}, {ScopeValue::entry("path", "/b")}};
  set.command_scopes[2] = ResolvedScope{{ScopeValue::entry("path", "/c")}, {}};
  return set;
}

TEST(RuntimeAuthorityTest, DenialsWinAndLabelsAndOriginsSelectGrants) {
  const RuntimeAuthority authority(PermissionCatalogue{}, mixed_capability());
  const Origin local{};
  const Origin notes{false, "https://notes.example/page"};
  // The granted host name appears here only in the path, so a pattern matched loosely against the
  // whole URL would wrongly let this origin in.
  const Origin stranger{false, "https://evil.example/notes.example/"};
  struct Case {
    std::string key, window, webview;
    Origin origin;
    std::vector<std::optional<std::uint64_t>> scope_ids;
    bool allowed;
  };
  // With editor-2 and preview both local grants match, so both come back, in table order. From the
  // notes page the same kind of labels yield only grant 2, because the local grants do not apply
  // to a remote origin.
  const std::vector<Case> cases{
      {"plugin:notes|read", "editor-1", "x", local, {std::nullopt}, true},
      {"plugin:notes|read", "other", "preview", local, {1}, true},
      {"plugin:notes|read", "editor-2", "preview", local, {std::nullopt, 1}, true},
      {"plugin:notes|read", "other", "x", local, {}, false},
      {"plugin:notes|read", "editor-1", "preview", notes, {2}, true},
      {"plugin:notes|read", "editor-1", "preview", stranger, {}, false},
      {"plugin:notes|delete", "editor-1", "x", local, {std::nullopt}, true},
      {"plugin:notes|delete", "editor-guest", "x", local, {}, false},
      {"plugin:notes|write", "editor-1", "x", local, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.window + "/" + c.webview);
    const auto result = authority.check(c.key, c.window, c.webview, c.origin);
    ASSERT_EQ(result.allowed(), c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(*result.refusal, "Command " + c.key + " not allowed by ACL");
      continue;
    }
    std::vector<std::optional<std::uint64_t>> ids;
    for (const auto* command : result.commands) ids.push_back(command->scope_id);
    EXPECT_EQ(ids, c.scope_ids);
  }
}

TEST(RuntimeAuthorityTest, ScopeValuesComeInGrantOrder) {
  const RuntimeAuthority authority(PermissionCatalogue{}, mixed_capability());
  const auto& grants = authority.allowed().at("plugin:notes|read");
  // The grants go in as 2, 0, 1. Grant 2 gives /c, grant 0 has no scope id and adds nothing, grant
  // 1 gives /a and denies /b, so the result follows the argument order and not the table's.
  const auto values = authority.command_scope_values({&grants[2], &grants[0], &grants[1]});
  std::vector<std::string> allow;
  for (const auto* value : values.allow) allow.push_back(*value->text_at("path"));
  EXPECT_EQ(allow, (std::vector<std::string>{"/c", "/a"}));
  // Stops the test on a wrong count, since front() on an empty list is undefined.
  ASSERT_EQ(values.deny.size(), 1u);
  EXPECT_EQ(*values.deny.front()->text_at("path"), "/b");
}

TEST(RuntimeAuthorityTest, OwnCommandsAreCheckedOnlyWhenTheProgramDeclaresPermissions) {
  auto set = mixed_capability();
  const RuntimeAuthority unchecked(PermissionCatalogue{}, set);
  // No rule names greet, yet it passes with arbitrary labels and a remote origin while
  // has_own_permissions is unset.
  EXPECT_TRUE(unchecked.check("greet", "anyone", "anyone", Origin{false, "https://x/"}).allowed());

  set.has_own_permissions = true;
  const RuntimeAuthority checked(PermissionCatalogue{}, set);
  EXPECT_EQ(checked.check("greet", "editor-1", "x", Origin{}).refusal, "Command greet not allowed by ACL");
}

TEST(RuntimeAuthorityTest, MovedAuthorityKeepsItsCaches) {
  RuntimeAuthority original(PermissionCatalogue{}, mixed_capability());
  const auto grants = original.check("plugin:notes|read", "other", "preview", Origin{}).commands;
  // other/preview from a local origin matches just the grant with scope id 1, so one object is
  // cached under 1 and none under 2. The sizes below list both ids, even the one without objects.
  original.command_scope_objects<int>(grants, [](const ResolvedScope&) { return 7; });
  const RuntimeAuthority moved(std::move(original));
  EXPECT_EQ(moved.command_scope_cache_sizes(), (std::map<std::uint64_t, std::size_t>{{1, 1}, {2, 0}}));
  EXPECT_TRUE(moved.check("plugin:notes|read", "editor-1", "x", Origin{}).allowed());
}

}  // namespace
}  // namespace tern::acl
