/*
 * Runs the path group's handler against a temporary home folder and a fake app, and compares both
 * answers and exact error texts. The lexical results are sampled once per command; their edge
 * cases belong to the tests of path_ops.
 */
#include "tern/groups/path_group.hpp"

#include <gtest/gtest.h>

#include "tern/core/acl/temp_home_test_support.hpp"
#include "tern/groups/testing/fake_app.hpp"

namespace tern::groups {
namespace {

using testing::Answer;
using testing::FakeApp;
using testing::request_for;

class PathGroupTest : public ::testing::Test {
 protected:
  // Sends one command with no grants and returns what the responder received. It also expects the
  // group to accept the command, so a misspelt name fails here and not only in the comparison.
  Answer call(const std::string& command, Json args) {
    Answer answer;
    Invoke invoke{request_for("path", command, std::move(args)), answer.responder(), {}};
    EXPECT_TRUE(group.handler(invoke, app)) << command;
    return answer;
  }

  // Members are built in this order and destroyed in reverse, so the temporary home is in place
  // before the app and the group exist and outlasts them both.
  test::TempHome home;
  FakeApp app;
  CommandGroup group = *make_path_group();
};

TEST_F(PathGroupTest, ResolveDirectoryAnswersTheFoldersOfTheBaseDirectoryCodes) {
  EXPECT_EQ(call("resolve_directory", {{"directory", 6}}).json(), (home.home() / "Documents").string());
  EXPECT_EQ(call("resolve_directory", {{"directory", 14}}).json(),
            (home.home() / ".local/share/com.example.groups").string());
  // The variable changes between two calls on the same group, so the second answer proves that the
  // folder is looked up on each call and not remembered.
  home.set("XDG_DATA_HOME", (home.root() / "data").string());
  EXPECT_EQ(call("resolve_directory", {{"directory", 14}}).json(), (home.root() / "data/com.example.groups").string());
}

TEST_F(PathGroupTest, ResolveDirectoryErrors) {
  // No user-dirs file names a music folder.
  EXPECT_EQ(call("resolve_directory", {{"directory", 1}}).error(), "unknown path");
  // 99 is a proper integer but names no directory; the error still quotes it as it was sent.
  EXPECT_EQ(call("resolve_directory", {{"directory", 99}}).error(),
            "invalid args `directory` for command `resolve_directory`: invalid value: integer `99`, expected a base "
            "directory code");
  EXPECT_EQ(call("resolve_directory", Json::object()).error(),
            "invalid args `directory` for command `resolve_directory`: command resolve_directory missing required key "
            "directory");
}

TEST_F(PathGroupTest, LexicalCommandsAnswerWithTheirArgumentsChecked) {
  EXPECT_EQ(call("join", {{"paths", {"/home/u/Documents", "passwords.json"}}}).json(),
            "/home/u/Documents/passwords.json");
  EXPECT_EQ(call("normalize", {{"path", "/a/./b/../c/"}}).json(), "/a/c");
  EXPECT_EQ(call("dirname", {{"path", "/a/b.csv"}}).json(), "/a");
  EXPECT_EQ(call("basename", {{"path", "/a/b.csv"}, {"ext", ".csv"}}).json(), "b");
  EXPECT_EQ(call("extname", {{"path", "/a/b.csv"}}).json(), ".csv");
  // The answer is a JSON boolean, not the text "false".
  EXPECT_EQ(call("is_absolute", {{"path", "a/b"}}).json(), false);
  // `/a` is absolute, so the result does not depend on the folder in which the tests run.
  EXPECT_EQ(call("resolve", {{"paths", {"/a", "b"}}}).json(), "/a/b");

  // The refusals cover a text in place of a list, a list with one wrong element, and a boolean in
  // place of a text; each names the argument and the command.
  EXPECT_EQ(call("join", {{"paths", "/a"}}).error(),
            "invalid args `paths` for command `join`: invalid type: string \"/a\", expected a sequence");
  EXPECT_EQ(call("join", {{"paths", {"/a", 5}}}).error(),
            "invalid args `paths` for command `join`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(call("normalize", {{"path", true}}).error(),
            "invalid args `path` for command `normalize`: invalid type: boolean `true`, expected a string");
}

TEST_F(PathGroupTest, DeclinesCommandsItDoesNotHave) {
  Answer answer;
  Invoke invoke{request_for("path", "home_dir"), answer.responder(), {}};
  EXPECT_FALSE(group.handler(invoke, app));
  // Declining must also leave the responder unused, not just return false.
  EXPECT_FALSE(answer.given());
}

}  // namespace
}  // namespace tern::groups
