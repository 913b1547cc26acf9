/*
 * Exercises the shell group from its open pattern up to real child processes. The pattern tests
 * call OpenPattern directly; most others use ShellGroupTest, which sets the group up on a FakeApp
 * and sends single requests through the handler. Which programs may run hangs on the scope values
 * stored under id 7, which a request reaches by carrying program_grant. The process tests start
 * programs from /bin and probe them with POSIX signals.
 */
#include "tern/groups/shell_group.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tern/groups/open_pattern.hpp"
#include "tern/groups/shell_state.hpp"
#include "tern/groups/testing/fake_app.hpp"

namespace tern::groups {
namespace {

using testing::Answer;
using testing::FakeApp;
using testing::request_for;

TEST(OpenPattern, DefaultPatternAcceptsWebAndContactAddressesOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"https://ab", true},
      {"https://donate.varnholt.example/keplin", true},
      {"http://ab", true},
      {"https://a", false},
      {"HTTPS://ab", false},
      {"file:///etc/passwd", false},
      {"mailto:ab", true},
      {"tel:12", true},
      {"tel:1", false},
      {"https://é.x", true},
      {"https://日本.jp", true},
      {"https://-x", false},
      {"https://a\nb", false},
      {" https://ab", false},
      {"javascript:alert(1)", false},
  };
  auto pattern = OpenPattern::from_settings(nullptr);
  ASSERT_TRUE(pattern) << pattern.error();
  for (const auto& [address, accepted] : cases) EXPECT_EQ(pattern->allows(address), accepted) << address;
}

// The setting may be true for the default pattern, false for no address at all, or a text taken as
// the regular expression. A number is an error, and so are settings that are a bare string.
TEST(OpenPattern, SettingsChooseThePattern) {
  auto explicit_true = OpenPattern::from_settings({{"open", true}});
  ASSERT_TRUE(explicit_true);
  EXPECT_EQ(explicit_true->text(), OpenPattern::default_pattern);

  auto no_open = OpenPattern::from_settings({{"open", false}});
  ASSERT_TRUE(no_open);
  // The empty address is tried as well, since an expression that matches only empty text would
  // refuse the other two and still let this one through.
  for (const char* address : {"https://ab", "mailto:ab", ""}) EXPECT_FALSE(no_open->allows(address)) << address;

  // The doubled backslash is a single one in the pattern, so the dot stands only for itself.
  auto text = OpenPattern::from_settings({{"open", "https://example\\.com/.*"}});
  ASSERT_TRUE(text);
  const std::pair<std::string, bool> text_cases[] = {
      {"https://example.com/page", true},
      {"xhttps://example.com/page", false},  // the match starts at the beginning
      {"https://example.org/", false},       // the whole address must match
      // ... up to its true end: no line end may trail the address
      {"https://example.com/page\n", false},
      {"https://example.com/page\r\n", false},
      {"https://example.com/page\r", false},
  };
  for (const auto& [address, accepted] : text_cases) EXPECT_EQ(text->allows(address), accepted) << address;

  // Every alternative of a text must match the whole address, not only the first one its start
  // and the last one its end.
  auto alternatives = OpenPattern::from_settings({{"open", "https://a\\.example/.*|mailto:.*"}});
  ASSERT_TRUE(alternatives) << alternatives.error();
  const std::pair<std::string, bool> alternative_cases[] = {
      {"https://a.example/x", true},
      {"mailto:x", true},
      {"file:///etc/passwd#mailto:x", false},
      {"javascript:alert(1)//mailto:x", false},
      {"https://a.example/x\nfile:///etc/passwd", false},
      {"https://a.example/x\n", false},
      {"xmailto:x", false},
  };
  for (const auto& [address, accepted] : alternative_cases) {
    EXPECT_EQ(alternatives->allows(address), accepted) << address;
  }

  // A text that is no pattern on its own is refused, even where the anchors around it would
  // make it compile; the error shows the text as given between the anchors.
  for (const std::string bad_text : {"[a-", "x)|(.*", "https://a\\.example/\\"}) {
    // Put inside a group, x)|(.* becomes (x)|(.*), which compiles and matches anything. A trailing
    // backslash followed by the end anchor turns that $ into a literal character.
    SCOPED_TRACE(bad_text);
    auto bad = OpenPattern::from_settings({{"open", bad_text}});
    ASSERT_FALSE(bad) << "compiled as " << bad->text();
    // Only this head is compared exactly; the wording after it is the regex compiler's own.
    const std::string head = "invalid regex ^" + bad_text + "$: ";
    EXPECT_TRUE(bad.error().starts_with(head)) << bad.error();
    EXPECT_GT(bad.error().size(), head.size()) << "the compiler's reason follows";
  }

  EXPECT_FALSE(OpenPattern::from_settings({{"open", 3}}));
  EXPECT_FALSE(OpenPattern::from_settings("open"));
}

// The settings are a constructor parameter so that a derived fixture can set the group up
// differently. The members app and group are initialised before the constructor body, which is why
// setup can use them there.
class ShellGroupTest : public ::testing::Test {
 protected:
  explicit ShellGroupTest(Json settings = nullptr) {
    auto setup = group.setup(app, settings);
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(setup) << setup.error();
  }

  // Sends one request straight to the handler, which must claim the command. Leaving `grants` out
  // makes a request that no scope covers.
  Answer call(const std::string& command, Json args, std::vector<const acl::ResolvedCommand*> grants = {}) {
    Answer answer;
    Invoke invoke{request_for("shell", command, std::move(args)), answer.responder(), std::move(grants)};
    EXPECT_TRUE(group.handler(invoke, app)) << command;
    // execute answers from a task, so the queued work has to run before the answer is read.
    app.drain();
    return answer;
  }

  // One entry for each way of treating arguments: echo takes any, sleep takes exactly the list
  // with 30, and cat has no `args` and so takes none.
  static acl::ResolvedCapabilitySet capability_with_programs() {
    auto capability = testing::test_capability();
    acl::ScopeMap echo;
    echo.emplace("name", acl::ScopeValue("echo"));
    echo.emplace("cmd", acl::ScopeValue("/bin/echo"));
    echo.emplace("args", acl::ScopeValue(true));
    acl::ScopeMap sleeper;
    sleeper.emplace("name", acl::ScopeValue("sleep"));
    sleeper.emplace("cmd", acl::ScopeValue("/bin/sleep"));
    sleeper.emplace("args", acl::ScopeValue(acl::ScopeList{acl::ScopeValue("30")}));
    acl::ScopeMap cat;
    cat.emplace("name", acl::ScopeValue("cat"));
    cat.emplace("cmd", acl::ScopeValue("/bin/cat"));
    auto& scope = capability.command_scopes[7];
    scope.allow = {acl::ScopeValue(std::move(echo)), acl::ScopeValue(std::move(sleeper)),
                   acl::ScopeValue(std::move(cat))};
    return capability;
  }

  FakeApp app{capability_with_programs()};
  CommandGroup group = *make_shell_group();
  // The scope_id has to be the key that capability_with_programs fills, or the grant would lead to
  // no entries.
  acl::ResolvedCommand program_grant{.scope_id = 7, .windows = {}, .webviews = {}, .context = {}};
};

TEST_F(ShellGroupTest, OpenRefusesAddressesOutsideThePatternBeforeLaunchingAnything) {
  for (const char* address : {"file:///etc/passwd", "https://a", "HTTPS://ab"}) {
    EXPECT_EQ(call("open", {{"path", address}}).error(),
              std::string("the address is not allowed to be opened: ") + address);
  }
  // A missing path is reported by the argument reading, before the pattern is asked.
  EXPECT_EQ(call("open", Json::object()).error(),
            "invalid args `path` for command `open`: command open missing required key path");
}

TEST_F(ShellGroupTest, ExecuteRunsOnlyProgramsItsScopeNamesWithTheArgumentsItAllows) {
  auto ran = call("execute", {{"program", "echo"}, {"args", {"hello", "$HOME;x"}}}, {&program_grant});
  ASSERT_FALSE(ran.rejected()) << ran.error();
  EXPECT_EQ(ran.json(), (Json{{"code", 0}, {"signal", nullptr}, {"stdout", "hello $HOME;x\n"}, {"stderr", ""}}))
      << "arguments reach the program untouched, with no shell between";

  // The page has to use the entry's name; the path in its cmd does not count as one, though it is
  // the program that would run.
  EXPECT_EQ(call("execute", {{"program", "/bin/echo"}}, {&program_grant}).error(),
            "program not allowed by the shell scope: /bin/echo");
  EXPECT_EQ(call("execute", {{"program", "echo"}}).error(), "program not allowed by the shell scope: echo")
      << "without a grant's scope nothing runs";
  // The name matches but 1000 is not the listed 30, and the refusal reads the same as for an
  // unknown program.
  EXPECT_EQ(call("execute", {{"program", "sleep"}, {"args", {"1000"}}}, {&program_grant}).error(),
            "program not allowed by the shell scope: sleep");
  EXPECT_EQ(call("execute", {{"program", "cat"}, {"args", {"/etc/passwd"}}}, {&program_grant}).error(),
            "program not allowed by the shell scope: cat");
}

// The cat child ends through the command and the sleep child through the exit event, so both ways
// are covered.
TEST_F(ShellGroupTest, SpawnedChildrenTakeInputAndAreKilledByKillAndByTheExitEvent) {
  auto cat = call("spawn", {{"program", "cat"}}, {&program_grant});
  ASSERT_TRUE(cat.json().is_number_integer()) << cat.error();
  const int cat_pid = cat.json().get<int>();
  EXPECT_EQ(call("stdin_write", {{"pid", cat_pid}, {"buffer", "line\n"}}).json(), nullptr);

  auto sleeper = call("spawn", {{"program", "sleep"}, {"args", {"30"}}}, {&program_grant});
  ASSERT_TRUE(sleeper.json().is_number_integer()) << sleeper.error();
  const int sleep_pid = sleeper.json().get<int>();
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(sleep_pid, 0), 0);

  EXPECT_EQ(call("kill", {{"pid", cat_pid}}).json(), nullptr);
  // The first kill leaves no child under this pid, so the second one is refused.
  EXPECT_EQ(call("kill", {{"pid", cat_pid}}).error(), "no child process with pid " + std::to_string(cat_pid));

  group.on_event(app, RunEvent{RunEvent::Kind::Exit, "main", {}});
  // The table is empty at once, while the process itself may take longer to disappear.
  EXPECT_EQ(app.state<ShellState>()->children.size(), 0u);
  // The child is reaped by GLib's worker; give the signal a moment to land.
  bool gone = false;
  // Up to 200 looks with 10 ms between them, about two seconds. A killed child that is not yet
  // reaped still answers signal 0, so the loop waits for the reaping too.
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ::kill(sleep_pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the exit event kills every child";
}

TEST_F(ShellGroupTest, ProcessIdsThatDoNotFitAreRefusedNotCut) {
  auto sleeper = call("spawn", {{"program", "sleep"}, {"args", {"30"}}}, {&program_grant});
  ASSERT_TRUE(sleeper.json().is_number_integer()) << sleeper.error();
  const int pid = sleeper.json().get<int>();
  // Adding 2^32 leaves the low 32 bits equal to the real pid: for 1234 this is 4294968530, which
  // cut to an int is 1234 again and would reach the running child.
  const std::uint64_t wrapped = (std::uint64_t{1} << 32) + static_cast<std::uint64_t>(pid);
  const std::string refused = "no child process with pid " + std::to_string(wrapped);
  EXPECT_EQ(call("stdin_write", {{"pid", wrapped}, {"buffer", "x"}}).error(), refused);
  EXPECT_EQ(call("kill", {{"pid", wrapped}}).error(), refused);
  EXPECT_EQ(::kill(pid, 0), 0) << "the child still runs";
  // The true pid still works after the refusals, and the child does not outlive the test.
  EXPECT_EQ(call("kill", {{"pid", pid}}).json(), nullptr);
}

// Pid 0 is in range but names no child, so a good buffer gets as far as the child table and fails
// there, while a bad one fails earlier. The error thus shows how far each buffer came without
// starting a process; 256 is the first integer that no byte can hold.
TEST_F(ShellGroupTest, StdinTakesATextOrByteValuesOnly) {
  const std::pair<Json, std::string> cases[] = {
      {Json::array({104, 105}), "no child process with pid 0"},
      {"hi", "no child process with pid 0"},
      {Json::array({104, 256}),
       "invalid args `buffer` for command `stdin_write`: invalid type: integer `256`, expected a byte"},
      {5, "invalid args `buffer` for command `stdin_write`: invalid type: integer `5`, expected a string or bytes"},
  };
  for (const auto& [buffer, error] : cases)
    EXPECT_EQ(call("stdin_write", {{"pid", 0}, {"buffer", buffer}}).error(), error) << buffer.dump();
}

class ShellGroupWithoutOpen : public ShellGroupTest {
 protected:
  ShellGroupWithoutOpen() : ShellGroupTest({{"open", false}}) {}
};

// The default pattern accepts this address, so the refusal can only come from the setting.
TEST_F(ShellGroupWithoutOpen, OpenRefusesEveryAddress) {
  EXPECT_EQ(call("open", {{"path", "https://donate.varnholt.example/keplin"}}).error(),
            "the address is not allowed to be opened: https://donate.varnholt.example/keplin");
}

// A lone opening parenthesis is an unclosed group. Setup fails before it manages a state, hence
// the null at the end.
TEST(ShellGroupSetup, AnUncompilableOpenSettingFailsSetupWithTheRegexError) {
  FakeApp app;
  auto group = *make_shell_group();
  auto setup = group.setup(app, {{"open", "("}});
  ASSERT_FALSE(setup);
  EXPECT_TRUE(setup.error().starts_with("invalid regex ^($: ")) << setup.error();
  EXPECT_EQ(app.state<ShellState>(), nullptr);
}

}  // namespace
}  // namespace tern::groups
