/*
 * Calls the app group's handler directly with a fake application and compares each captured answer
 * with the expected JSON.
 */
#include "tern/groups/app_group.hpp"

#include <gtest/gtest.h>

#include "tern/groups/testing/fake_app.hpp"

namespace tern::groups {
namespace {

using testing::Answer;
using testing::FakeApp;
using testing::request_for;

TEST(AppGroup, AnswersWhatTheContextSaysAboutTheProgram) {
  FakeApp app;
  auto group = *make_app_group();
  const std::pair<std::string, Json> cases[] = {
      {"name", "keplin"},
      {"version", "1.0.1"},
      {"identifier", "com.example.groups"},
      {"tern_version", std::string(tern_version)},
      {"bundle_type", nullptr},
  };
  for (const auto& [command, expected] : cases) {
    Answer answer;
    Invoke invoke{request_for("app", command), answer.responder(), {}};
    // The handler returns true once it has answered, so this must hold before the answer is read.
    ASSERT_TRUE(group.handler(invoke, app)) << command;
    EXPECT_EQ(answer.json(), expected) << command;
  }

  // A command the handler does not know makes it return false without using the responder.
  Answer declined;
  Invoke other{request_for("app", "register_listener"), declined.responder(), {}};
  EXPECT_FALSE(group.handler(other, app));
}

}  // namespace
}  // namespace tern::groups
