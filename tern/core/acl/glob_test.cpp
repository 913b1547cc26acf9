/*
 * Pins down the glob rules with a table of patterns, texts and expected outcomes, then checks that
 * escaped text matches itself alone and that malformed patterns are refused. Two option sets carry
 * the table: kLabel is case-sensitive and treats `/` like other characters, kPath ignores case and
 * keeps single wildcards inside one component.
 */
#include "tern/core/acl/glob.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tern::acl {
namespace {

constexpr GlobOptions kLabel{};
constexpr GlobOptions kPath{.case_sensitive = false, .literal_separator = true};

TEST(GlobTest, MatchesByItsRules) {
  struct Case {
    std::string pattern;
    GlobOptions options;
    std::string text;
    bool matches;
  };
  const std::vector<Case> cases{
      // Labels: exact, case-sensitive.
      {"main", kLabel, "main", true},
      {"main", kLabel, "Main", false},
      {"main", kLabel, "main2", false},
      {"main", kLabel, "", false},
      {"main-*", kLabel, "main-a/b", true},
      {"w?n", kLabel, "win", true},
      {"w?n", kLabel, "wn", false},
      {"[a-c]x", kLabel, "bx", true},
      {"[!a-c]x", kLabel, "bx", false},
      {"[!a-c]x", kLabel, "dx", true},
      {"[]]", kLabel, "]", true},
      {"a\\*", kLabel, "a*", true},
      {"a\\*", kLabel, "ab", false},
      {"https://*", kLabel, "https://example.org/a?b", true},
      // Paths: `*` stays in its component, `**` spans components, case ignored.
      {"/d/*", kPath, "/d/passwords.json", true},
      {"/d/*", kPath, "/d/sub/passwords.json", false},
      {"/d/*", kPath, "/d", false},
      {"/d/*", kPath, "/D/PASSWORDS.JSON", true},
      {"/d/**", kPath, "/d/a/b/c", true},
      {"/d/**", kPath, "/d/a", true},
      {"/d/**", kPath, "/d", false},
      {"/d/**", kPath, "/dx/a", false},
      {"/d/**/x", kPath, "/d/x", true},
      {"/d/**/x", kPath, "/d/a/b/x", true},
      {"/d/**/x", kPath, "/d/a/b/y", false},
      {"/d/a**", kPath, "/d/abc", true},
      {"/d/a**", kPath, "/d/ab/c", false},
      {"/d/?", kPath, "/d/é", true},
      {"/d/?", kPath, "/d//", false},
      {"/d/ä*", kPath, "/d/Äpfel", true},
      {"/d/[x-z]", kPath, "/d/Y", true},
      {"/d/\\[1\\]", kPath, "/d/[1]", true},
      {"/d/\\[1\\]", kPath, "/d/1", false},
      // Bytes that are not UTF-8 match only themselves.
      {"/d/\xff", kPath, "/d/\xff", true},
      {"/d/\xff", kPath, "/d/\xfe", false},
  };
  for (const auto& c : cases) {
    auto glob = Glob::compile(c.pattern, c.options);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(glob.has_value()) << c.pattern;
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " against " << c.text;
  }
}

TEST(GlobTest, EscapedTextMatchesOnlyItself) {
  // Between them the first two texts hold every character that escape() puts a backslash before.
  for (const std::string literal : {"/home/u/[draft] *?.csv", "/a\\b/{c}", "plain"}) {
    auto glob = Glob::compile(Glob::escape(literal), kPath);
    ASSERT_TRUE(glob.has_value()) << literal;
    EXPECT_TRUE(glob->matches(literal)) << literal;
    EXPECT_FALSE(glob->matches(literal + "x")) << literal;
  }
  auto glob = Glob::compile(Glob::escape("/d/*"), kPath);
  EXPECT_FALSE(glob->matches("/d/anything"));
}

TEST(GlobTest, MalformedPatternsDoNotCompile) {
  // A class that never closes, one opened by the last character, and a range that runs backwards.
  for (const char* pattern : {"[abc", "a[", "[z-a]"}) {
    EXPECT_FALSE(Glob::compile(pattern).has_value()) << pattern;
  }
  EXPECT_EQ(Glob::compile("main")->pattern(), "main");
}

}  // namespace
}  // namespace tern::acl
