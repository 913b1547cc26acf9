/*
 * Drives handle_native_command() with hand-made requests and checks both its return value and its
 * answer. invoke_native() builds an Invoke whose responder stores the response in the caller's
 * Answer, where the tests can read it after the Invoke is gone.
 */
#include "host/src/greet.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace keplin {
namespace {

struct Answer {
  std::optional<tern::InvokeResponse> response;
  // Recorded before the Invoke and its responder are destroyed, so a response sent during their
  // destruction would not count as the handler's own.
  bool answered_while_held = false;
};

// Runs the handler on one request and keeps what it answered while the request was still held.
bool invoke_native(const std::string& command, tern::InvokeBody body, Answer& answer) {
  // The callback writes through a reference, so `answer` must outlive `invoke`.
  tern::Invoke invoke{{}, tern::Responder([&answer](tern::InvokeResponse r) { answer.response = std::move(r); }), {}};
  invoke.request.key = command;
  invoke.request.command = command;
  invoke.request.body = std::move(body);
  bool taken = handle_native_command(invoke);
  answer.answered_while_held = answer.response.has_value();
  return taken;
}

TEST(Greet, AnswersTheGreetingWithTheNameUnchanged) {
  struct Case {
    tern::Json name;
    std::string expected;
  };
  // An empty name is accepted rather than treated as missing, and markup and non-ASCII text come
  // back without escaping.
  for (const auto& c : std::vector<Case>{{"team", "Hello, team! You've been greeted from C++!"},
                                         {"", "Hello, ! You've been greeted from C++!"},
                                         {"<b>é</b>", "Hello, <b>é</b>! You've been greeted from C++!"}}) {
    Answer answer;
    ASSERT_TRUE(invoke_native("greet", tern::Json{{"name", c.name}}, answer));
    ASSERT_TRUE(answer.response);
    EXPECT_EQ(std::get<tern::Json>(*answer.response), tern::Json(c.expected));
  }
}

TEST(Greet, RejectsBadArgumentsWithTheArgumentError) {
  struct Case {
    tern::InvokeBody body;
    std::string expected;
  };
  const std::string prefix = "invalid args `name` for command `greet`: ";
  // An object without the key and an array both count as a missing key, while a null that is
  // present is a wrong type.
  std::vector<Case> cases = {
      {tern::Json::object(), prefix + "command greet missing required key name"},
      {tern::Json::array(), prefix + "command greet missing required key name"},
      {tern::Json{{"name", 5}}, prefix + "invalid type: integer `5`, expected a string"},
      {tern::Json{{"name", nullptr}}, prefix + "invalid type: null, expected a string"},
      {tern::Bytes{1, 2}, prefix + "command greet expected a value for key name but the IPC call used a bytes payload"},
  };
  for (auto& c : cases) {
    Answer answer;
    ASSERT_TRUE(invoke_native("greet", c.body, answer));
    ASSERT_TRUE(answer.response);
    ASSERT_TRUE(std::holds_alternative<tern::InvokeError>(*answer.response));
    EXPECT_EQ(std::get<tern::InvokeError>(*answer.response).message, c.expected);
  }
}

TEST(Greet, DeclinesOtherCommandsWithoutAnswering) {
  // Near misses in case, length and emptiness show that the whole command name must be equal.
  for (const char* command : {"Greet", "greet2", "gree", ""}) {
    Answer answer;
    EXPECT_FALSE(invoke_native(command, tern::Json{{"name", "team"}}, answer)) << command;
    EXPECT_FALSE(answer.answered_while_held) << command;
  }
}

}  // namespace
}  // namespace keplin
