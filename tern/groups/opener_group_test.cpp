/*
 * Checks the opener group through its public setup and handler, with a fake app and an answer
 * object that records what the responder was told. The calls carry no grants, so the refusals come
 * from the group's defaults.
 */
#include "tern/groups/opener_group.hpp"

#include <gtest/gtest.h>

#include "tern/groups/testing/fake_app.hpp"

namespace tern::groups {
namespace {

using testing::Answer;
using testing::FakeApp;
using testing::request_for;

TEST(OpenerGroup, RefusesWhatNeitherItsSchemesNorItsScopesAllowWithoutLaunching) {
  FakeApp app;
  auto group = *make_opener_group();
  ASSERT_TRUE(group.setup(app, nullptr));
  auto call = [&](const std::string& command, Json args) {
    Answer answer;
    // The empty third member is the list of grants: nothing here is admitted by a scope entry.
    Invoke invoke{request_for("opener", command, std::move(args)), answer.responder(), {}};
    EXPECT_TRUE(group.handler(invoke, app)) << command;
    return answer;
  };
  EXPECT_EQ(call("open_url", {{"url", "file:///etc/passwd"}}).error(), "Not allowed to open url file:///etc/passwd");
  EXPECT_EQ(call("open_path", {{"path", "/etc/passwd"}}).error(), "forbidden path: /etc/passwd");
  EXPECT_EQ(call("reveal_item_in_dir", {{"path", "/etc/passwd"}}).error(), "forbidden path: /etc/passwd");
  // A missing argument is reported as such, because arguments are read before permission is
  // checked.
  EXPECT_EQ(call("open_url", Json::object()).error(),
            "invalid args `url` for command `open_url`: command open_url missing required key url");

  Answer declined;
  // `open` is close to the group's command names but is not one of them; names are compared whole.
  Invoke other{request_for("opener", "open"), declined.responder(), {}};
  EXPECT_FALSE(group.handler(other, app));
}

TEST(OpenerGroup, SetupTakesNullOrABooleanLeadingDotSetting) {
  FakeApp app;
  auto group = *make_opener_group();
  EXPECT_TRUE(group.setup(app, nullptr));
  EXPECT_TRUE(group.setup(app, {{"requireLiteralLeadingDot", true}}));
  // The number 1 is not taken as true; the error has to name the key so that the user can find the
  // setting.
  auto wrong = group.setup(app, {{"requireLiteralLeadingDot", 1}});
  ASSERT_FALSE(wrong);
  EXPECT_NE(wrong.error().find("requireLiteralLeadingDot"), std::string::npos) << wrong.error();
}

}  // namespace
}  // namespace tern::groups
