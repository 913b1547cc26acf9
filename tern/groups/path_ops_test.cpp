/*
 * Pins down the lexical path functions with tables of inputs and expected texts. No file has to
 * exist for these tests, and the working folder is passed in as plain text.
 */
#include "tern/groups/path_ops.hpp"

#include <gtest/gtest.h>

namespace tern::groups {
namespace {

// One row for the functions that turn a single path into a single text.
struct Case {
  std::string input;
  std::string expected;
};

// The rows set `/../..`, where climbing above the root is dropped, against `a/../../b`, where a
// relative path has to keep the extra `..`.
TEST(PathOps, NormalizeFoldsDotsSeparatorsAndTrailingSlashes) {
  const Case cases[] = {
      {"/home/u/Documents/", "/home/u/Documents"},
      {"/home//u/./Documents", "/home/u/Documents"},
      {"/home/u/../v/file.json", "/home/v/file.json"},
      {"/../..", "/"},
      {"a/../../b", "../b"},
      {"./", "."},
      {"", "."},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_path(c.input), c.expected) << c.input;
}

// Covers a part that already ends in a slash, an empty part that must add nothing, and an empty
// list, which reads `.`.
TEST(PathOps, JoinAddsOneSeparatorBetweenNonEmptyPartsAndNormalises) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/home/u/Documents", "passwords.json"}, "/home/u/Documents/passwords.json"},
      {{"/home/u/Documents/", "passwords.json"}, "/home/u/Documents/passwords.json"},
      {{"/data/com.tolvi.keplin", "", "config.json"}, "/data/com.tolvi.keplin/config.json"},
      {{"a", "../b", "./c"}, "b/c"},
      {{"/a", "/b"}, "/a/b"},
      {{}, "."},
  };
  for (const auto& [parts, expected] : cases) EXPECT_EQ(join_paths(parts), expected);
}

TEST(PathOps, ResolveStartsFromTheLastAbsolutePartOrTheWorkingFolder) {
  EXPECT_EQ(resolve_paths({"/a", "b", "/c", "d"}, "/cwd"), "/c/d");
  // No part is absolute, so the working folder goes in front: `/cwd/sub/x/../y` folds to
  // `/cwd/sub/y`.
  EXPECT_EQ(resolve_paths({"x", "../y"}, "/cwd/sub"), "/cwd/sub/y");
  EXPECT_EQ(resolve_paths({"../y"}, "/cwd/sub"), "/cwd/y");
  EXPECT_EQ(resolve_paths({}, "/cwd"), "/cwd");
}

TEST(PathOps, DirnameBasenameAndExtname) {
  // A trailing slash does not count as an empty last name: `/a/b/` has the parent `/a`. The root
  // is its own parent.
  const Case dirnames[] = {{"/a/b/c.txt", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"file", "."}, {"", "."}};
  for (const auto& c : dirnames) EXPECT_EQ(dirname_of(c.input), c.expected) << c.input;

  const Case basenames[] = {{"/a/b/c.txt", "c.txt"}, {"/a/b/", "b"}, {"c", "c"}, {"/", ""}};
  for (const auto& c : basenames) EXPECT_EQ(basename_of(c.input), c.expected) << c.input;
  EXPECT_EQ(basename_of("/a/accounts.csv", ".csv"), "accounts");
  EXPECT_EQ(basename_of("/a/.csv", ".csv"), ".csv") << "a name is never cut to nothing";
  // An extension that the name does not end in is ignored, not reported.
  EXPECT_EQ(basename_of("/a/accounts.csv", ".json"), "accounts.csv");

  // Only the last dot counts, so `b.tar.gz` gives `.gz`; a closing dot is an extension of its own,
  // while `..` has none although its last dot is not its first character.
  const Case extnames[] = {{"index.html", ".html"}, {"/a/b.tar.gz", ".gz"}, {"/a/.bashrc", ""},
                           {"/a.d/b", ""},          {"name.", "."},         {"..", ""}};
  for (const auto& c : extnames) EXPECT_EQ(extname_of(c.input), c.expected) << c.input;
}

TEST(PathOps, IsAbsolute) {
  EXPECT_TRUE(is_absolute_path("/a"));
  EXPECT_FALSE(is_absolute_path("a/b"));
  EXPECT_FALSE(is_absolute_path(""));
}

}  // namespace
}  // namespace tern::groups
